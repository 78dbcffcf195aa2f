# Installs missing Debian packages: sourced by setup.sh and test.sh.
#   ensure_packages PACKAGE...   true when all are installed (installs them as root)
#   clang_runtime_package        the clang runtime (libFuzzer, sanitizers) of the clang here
#   jack_server_package          a JACK server that leaves librtaudio-dev installed

# Another apt or dpkg may hold the lock (an unattended upgrade, a second shell): wait for it
# instead of failing.
APT_WAIT=(-o DPkg::Lock::Timeout=600)

package_installed() {
  dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"
}

ensure_packages() {
  local package
  local -a missing=()
  for package in "$@"; do
    package_installed "$package" || missing+=("$package")
  done
  ((${#missing[@]} == 0)) && return 0
  if [[ $(id -u) -ne 0 ]]; then
    echo "Missing packages. Install them with:"
    echo "  sudo apt-get ${APT_WAIT[*]} install ${missing[*]}"
    return 1
  fi
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  if ! apt-get "${APT_WAIT[@]}" update -qq >/dev/null ||
    ! apt-get "${APT_WAIT[@]}" install -y -qq "${missing[@]}" >/dev/null; then
    echo "apt-get could not install: ${missing[*]}"
    return 1
  fi
}

# libFuzzer and the sanitizer runtimes come with the clang runtime package of the clang
# version installed (libclang-rt-14-dev on Debian 12, -19- on Debian 13, -18- on Ubuntu
# 24.04); the version is the installed clang's, or the one the distribution's clang names.
clang_runtime_package() {
  local major=""
  if command -v clang >/dev/null; then
    major="$(clang -dumpversion | cut -d. -f1)"
  else
    major="$(apt-cache depends clang 2>/dev/null | grep -oE 'clang-[0-9]+' | head -n 1 | cut -d- -f2)"
  fi
  [[ -n "$major" ]] && echo "libclang-rt-$major-dev"
}

# Debian 12's jackd2 removes librtaudio-dev, so jackd1 is taken where the distribution has it;
# where it has only jackd2 (whose packages then agree with librtaudio-dev), that one.
jack_server_package() {
  if package_installed jackd1 || package_installed jackd2; then
    package_installed jackd1 && echo jackd1 || echo jackd2
  elif apt-cache show jackd1 >/dev/null 2>&1 || ! apt-cache show jackd2 >/dev/null 2>&1; then
    echo jackd1
  else
    echo jackd2
  fi
}
