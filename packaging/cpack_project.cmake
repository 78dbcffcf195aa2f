# Read by CPack before it builds a package. A Debian package names the person who answers
# for it; the project has no address to put there, so the packager gives one.
if(CPACK_GENERATOR STREQUAL "DEB")
  if(NOT CPACK_DEBIAN_PACKAGE_MAINTAINER)
    set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
  endif()
  if(NOT CPACK_DEBIAN_PACKAGE_MAINTAINER MATCHES "^[^<>]*[^<> ] <[^<>@ ]+@[^<>@ ]+\\.[^<>@ ]+>$")
    message(FATAL_ERROR "The Debian package needs its maintainer as \"Name <address>\" "
      "(now '${CPACK_DEBIAN_PACKAGE_MAINTAINER}'): configure the build with "
      "-DRHYTHMATE_MAINTAINER=\"Your Name <you@example.org>\"")
  endif()
endif()
