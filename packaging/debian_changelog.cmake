# Run by CPack after it has installed the files into its staging directory: writes the
# package's changelog (/usr/share/doc/rhythmate/changelog.gz, as a native package has it)
# in Debian's changelog format from the project's NEWS, each release signed by the
# package's maintainer, and compressed as Debian compresses it (gzip -9n, so the same NEWS
# gives the same bytes).
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()

file(STRINGS "${CPACK_RHYTHMATE_NEWS}" news_lines)
set(changelog "")
set(release_version "")
set(newest_version "")
set(release_signature "")

# Closes the release being copied with its signature line.
macro(close_release)
  if(release_version)
    string(REGEX REPLACE "\n+$" "" changelog "${changelog}")
    string(APPEND changelog "\n\n${release_signature}\n\n")
  endif()
endmacro()

foreach(line IN LISTS news_lines)
  if(line MATCHES "^rhythmate ([^ ]+) \\(([0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9])\\)$")
    close_release()
    set(release_version "${CMAKE_MATCH_1}")
    if(NOT newest_version)
      set(newest_version "${release_version}")
    endif()
    execute_process(COMMAND date -u -R -d "${CMAKE_MATCH_2} 12:00:00"
      OUTPUT_VARIABLE release_date OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    set(release_signature " -- ${CPACK_DEBIAN_PACKAGE_MAINTAINER}  ${release_date}")
    string(APPEND changelog "rhythmate (${release_version}) unstable; urgency=medium\n\n")
  elseif(release_version AND (line MATCHES "^  \\* " OR line MATCHES "^    [^ ]"))
    string(APPEND changelog "${line}\n")
  elseif(release_version AND NOT line STREQUAL "")
    message(FATAL_ERROR "NEWS: a line of release ${release_version} is not a change: '${line}'")
  endif()
endforeach()
close_release()

if(NOT newest_version STREQUAL CPACK_PACKAGE_VERSION)
  message(FATAL_ERROR "NEWS names release '${newest_version}' last, but the package is "
    "version ${CPACK_PACKAGE_VERSION}: add the release to NEWS")
endif()

set(docdir "${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}/${CPACK_RHYTHMATE_DOCDIR}")
string(REGEX REPLACE "\n+$" "\n" changelog "${changelog}")
file(WRITE "${docdir}/changelog" "${changelog}")
execute_process(COMMAND gzip -9nf "${docdir}/changelog" COMMAND_ERROR_IS_FATAL ANY)
