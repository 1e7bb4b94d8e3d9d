#!/bin/sh
# Installs every Debian package the build, tests, benchmarks and demo need.
# Idempotent: does nothing when all packages are present; refreshes the
# package lists only when something has to be installed.
set -eu

PACKAGES="
build-essential cmake ninja-build ccache lld pkg-config clang-format-14
qt6-base-dev qt6-base-private-dev qt6-base-dev-tools qt6-declarative-dev qt6-declarative-dev-tools
qt6-multimedia-dev qt6-speech-dev qt6-pdf-dev qt6-svg-dev qt6-httpserver-dev
qt6-l10n-tools qt6-tools-dev qt6-tools-dev-tools qcoro-qt6-dev
libqt6opengl6-dev libgl-dev
qml6-module-qtquick qml6-module-qtquick-controls qml6-module-qtquick-templates
qml6-module-qtquick-layouts qml6-module-qtquick-window qml6-module-qtquick-dialogs
qml6-module-qtqml-workerscript qml6-module-qttest qml6-module-qtmultimedia
qml6-module-qtquick-pdf qml6-module-qt5compat-graphicaleffects
qml6-module-qttexttospeech qml6-module-qtqml qml6-module-qtqml-models
qml6-module-qt-labs-folderlistmodel
qt6-speech-flite-plugin qt6-qpa-plugins
fonts-inter libbenchmark-dev
python3-fonttools fonts-material-design-icons-iconfont
zlib1g-dev libcurl4-openssl-dev libpocketsphinx-dev pocketsphinx-en-us flite gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-libav
qt6-image-formats-plugins
pulseaudio
xvfb xauth xdotool x11-apps
"

missing=""
for p in $PACKAGES; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $p"
    fi
done

if [ -z "$missing" ]; then
    exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
    SUDO="sudo"
fi

echo "Installing:$missing"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
# shellcheck disable=SC2086
$SUDO apt-get install -y -q --no-install-recommends $missing
