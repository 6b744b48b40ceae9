#!/usr/bin/env bash
# Builds everything natively (Release, warnings as errors) and runs every suite.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}
# What the build and the suites use: the tests drive tmux, tidy and man;
# the packaging suites pkg-config, cpack's dpkg tools, lintian and Python;
# tintweb's latex and rtf documents are checked with pdflatex and unrtf.
bash scripts/packages.sh cmake g++ libgtest-dev libbenchmark-dev libcli11-dev tidy man-db tmux \
  pkg-config dpkg-dev lintian python3-pygments python3-venv python3-setuptools python3-pip \
  texlive-latex-base unrtf
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DTINTREL_WERROR=ON >/dev/null
cmake --build "$build" -j "$jobs"
ctest --test-dir "$build" --output-on-failure --no-tests=error -j "$jobs"
