# Sourced by run.sh and test.sh: installs the Debian packages the build and
# the tests need, asking apt-get only for what is missing.
ZL_PACKAGES=(
  # build
  cmake ninja-build g++ pkg-config
  qt6-base-dev libgl-dev libusb-1.0-0-dev zlib1g-dev
  libx11-dev  # the bell's pitch and length on X11
  libgtest-dev libgmock-dev libbenchmark-dev
  # tests: a session bus and its Python client, headless X, a comma locale
  dbus dbus-bin python3 python3-dbus xvfb xauth locales
  # cross-checks against numpy and scikit-rf: trace commands, calibration,
  # export files, and the scripts that write the committed reference fixtures
  python3-numpy python3-scikit-rf
  # the smoke tests: keys, window properties, window pictures and their decoding
  xdotool x11-apps x11-utils netpbm
  # ... and the soft keys' texts read over the accessibility bus
  at-spi2-core python3-pyatspi
  # a bus client that waits for two answers of one connection at once
  python3-gi
  # the printed page: a PDF printer's file turned into a picture
  poppler-utils
  # Qt's own dialogs in the Russian interface (qtbase_ru.qm)
  qt6-translations-l10n
  # fonts embedded into the program
  fonts-dejavu-core fonts-dejavu-extra
)

# Only ./test.sh --fuzz needs these: clang with libFuzzer and the sanitizers.
ZL_FUZZ_PACKAGES=(clang libclang-rt-dev)

zl_install_deps() { zl_install_packages "${ZL_PACKAGES[@]}"; }

zl_install_packages() {
  local missing=()
  for p in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$p")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  if [ "$(id -u)" -ne 0 ]; then
    if command -v sudo >/dev/null; then sudo="sudo"; else
      echo "Missing packages and no root rights: ${missing[*]}" >&2; return 1
    fi
  fi
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get update -q
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
}

# zl_build <build dir> [cmake options...]
zl_build() {
  local dir="$1"; shift
  cmake -S "$ZL_ROOT" -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir" -j "${ZL_JOBS:-$(nproc)}"
}
