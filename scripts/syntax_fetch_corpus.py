#!/usr/bin/env python3
"""syntax_fetch_corpus.py: real source files for the languages this machine
has none of, from Debian and npm packages.

Downloads the packages of PACKAGES (Debian ones with `apt-get download`,
npm ones with `npm pack`) and unpacks each into DIR/deb/<package> or
DIR/npm/<package> (dpkg-deb -x, tar). Nothing is installed, and nothing is
run from the packages. Afterwards, so that the syntax tools find the files
by name:
  - gzipped sources of the languages that Debian packs (Emacs Lisp, ...)
    are unpacked beside their .gz;
  - Clojure sources are taken out of the .jar files they ship in;
  - source tarballs that a -source package holds are unpacked in place.

    scripts/syntax_fetch_corpus.py [DIR] [--no-update] [--only deb|npm] [--language NAME]

DIR defaults to /var/tmp/tintrel-corpus; it must lie outside the repository.
A package that cannot be had is reported and skipped. A package already
unpacked is not fetched again. Then run the two syntax tools with
--corpus DIR.
"""

import argparse
import gzip
import os
import shutil
import subprocess
import sys
import tarfile
import zipfile

# Per language (the names of syntax_corpus.LANGUAGES), the packages that ship
# its sources, spread over authors where several exist. "deb:" names a
# Debian package, "npm:" an npm package (a version may follow "@").
PACKAGES = {
    "Ruby": ["deb:libruby3.1", "deb:ruby-rack", "deb:ruby-i18n", "deb:rake", "deb:ruby-thor",
             "deb:ruby-activesupport", "deb:ruby-nokogiri"],
    "Rust": ["deb:librust-serde-dev", "deb:librust-regex-dev", "deb:librust-libc-dev", "deb:librust-clap-dev",
             "deb:librust-tokio-dev", "deb:librust-syn-dev"],
    "Erlang": ["deb:erlang-src", "deb:erlang-jiffy", "deb:rebar", "deb:yaws", "deb:erlang-cowlib"],
    "Elixir": ["deb:elixir"],
    "Nim": ["deb:nim"],
    "Scheme": ["deb:guile-3.0-libs", "deb:slib", "deb:racket-common", "deb:guile-library"],
    "Common Lisp": ["deb:cl-alexandria", "deb:cl-ppcre", "deb:cl-babel", "deb:cl-asdf", "deb:sbcl-source"],
    "Clojure": ["deb:clojure", "deb:libcore-async-clojure", "deb:libtools-reader-clojure"],
    "Emacs Lisp": ["deb:emacs-el", "deb:elpa-dash", "deb:elpa-magit"],
    "MATLAB": ["deb:octave-common", "deb:octave-control"],
    "Tcl": ["deb:tcllib", "deb:libtcl8.6", "deb:libtk8.6"],
    "Pascal": ["deb:fpc-source-3.2.2", "deb:lazarus-src"],
    "Ada": ["deb:gnat-12", "deb:libxmlada-dom12-dev"],
    "OCaml": ["deb:ocaml-nox", "deb:ocaml-base-nox", "deb:libyojson-ocaml-dev", "deb:libfindlib-ocaml-dev",
              "deb:liblwt-ocaml-dev", "deb:libcmdliner-ocaml-dev", "deb:libre-ocaml-dev"],
    "D": ["deb:libgphobos-12-dev"],
    "Haskell": ["deb:happy", "deb:alex", "deb:xmonad"],
    "Kotlin": ["npm:react-native-screens", "npm:react-native-gesture-handler", "npm:react-native-reanimated",
               "npm:@react-native-async-storage/async-storage", "npm:expo-modules-core",
               "npm:react-native-vision-camera"],
    "Swift": ["npm:expo-modules-core", "npm:@capacitor/ios", "npm:react-native-vision-camera",
              "npm:lottie-react-native", "npm:@stripe/stripe-react-native"],
    "Objective-C": ["npm:react-native-svg", "npm:react-native-webview", "npm:react-native-maps",
                    "npm:@react-native-community/netinfo"],
    "Groovy": ["npm:@capacitor/android", "npm:react-native-svg"],
    "Dockerfile": ["deb:golang-github-docker-docker-dev", "deb:golang-github-containerd-containerd-dev",
                   "deb:golang-github-opencontainers-runc-dev", "deb:docker.io",
                   "deb:golang-github-containers-buildah-dev"],
    "SQL": ["deb:postgresql-15", "deb:mariadb-server-core"],
    "Assembler": ["deb:fasm", "deb:nasm"],
    "Fortran": ["deb:python3-numpy"],
    "HCL": ["deb:golang-github-hashicorp-hcl-v2-dev", "deb:golang-github-hashicorp-hcl-dev"],
    "Nix": ["deb:nix-bin"],
    "nginx": ["deb:nginx-common", "deb:python3-certbot-nginx", "deb:fcgiwrap"],
    "Protobuf": ["deb:libprotobuf-dev", "npm:protobufjs", "npm:google-proto-files"],
    "GraphQL": ["npm:@octokit/graphql-schema", "npm:graphql-tag"],
    "NSIS": ["deb:nsis-common", "deb:nsis-doc"],
    "PO": ["deb:wordpress-l10n", "deb:gettext-doc"],
    "R": ["deb:r-cran-ggplot2", "deb:r-cran-data.table", "deb:r-cran-testthat"],
    "LaTeX": ["deb:texlive-latex-base", "deb:texlive-latex-recommended"],
    "SCSS": ["npm:bootstrap@5", "npm:foundation-sites", "npm:bulma", "npm:font-awesome@4", "npm:uikit",
             "npm:materialize-css"],
    "Less": ["npm:bootstrap@3", "npm:font-awesome@4", "npm:uikit", "npm:semantic-ui-less", "npm:antd@4"],
    "Lua": ["deb:lua-penlight", "deb:lua-busted", "deb:lua-inspect", "deb:lua-ldoc"],
}

DEFAULT_DIR = "/var/tmp/tintrel-corpus"
ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# Gzipped files of these extensions are unpacked beside the .gz.
GZIPPED_SOURCES = (".el.gz", ".scm.gz", ".lisp.gz", ".tcl.gz", ".rb.gz", ".sty.gz", ".tex.gz")
# Files of these extensions are taken out of the jars that ship them.
JAR_SOURCES = (".clj", ".cljs", ".cljc", ".edn")


def log(message):
    print(message, flush=True)


def run(command, cwd):
    """Runs command in cwd; True when it succeeds (its errors are shown)."""
    proc = subprocess.run(command, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    if proc.returncode != 0:
        log(f"  failed: {' '.join(command)}: {proc.stderr.strip().splitlines()[-1:] or proc.returncode}")
    return proc.returncode == 0


def safe_members(archive, into):
    """The members of a tar archive that unpack inside into (no absolute
    paths, no .., no links or devices)."""
    into = os.path.realpath(into)
    for member in archive.getmembers():
        if not (member.isfile() or member.isdir()):
            continue
        target = os.path.realpath(os.path.join(into, member.name))
        if target != into and not target.startswith(into + os.sep):
            continue
        yield member


def fetch_deb(name, scratch, into):
    downloads = os.path.join(scratch, "downloads")
    os.makedirs(downloads, exist_ok=True)
    # apt drops to an unprivileged user for the download, who must be able
    # to write the directory.
    os.chmod(downloads, 0o777)
    before = set(os.listdir(downloads))
    if not run(["apt-get", "download", "-q", name], downloads):
        return False
    debs = sorted(set(os.listdir(downloads)) - before) or \
        sorted(f for f in os.listdir(downloads) if f.startswith(name.replace("+", "%2b") + "_") or f.startswith(name + "_"))
    if not debs:
        log(f"  {name}: no .deb downloaded")
        return False
    os.makedirs(into, exist_ok=True)
    ok = run(["dpkg-deb", "-x", os.path.join(downloads, debs[0]), into], downloads)
    os.remove(os.path.join(downloads, debs[0]))
    return ok


def fetch_npm(package, scratch, into):
    downloads = os.path.join(scratch, "downloads")
    os.makedirs(downloads, exist_ok=True)
    proc = subprocess.run(["npm", "pack", "--silent", package], cwd=downloads, stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, text=True)
    tgz = proc.stdout.strip().splitlines()[-1:] if proc.returncode == 0 else []
    if not tgz or not os.path.exists(os.path.join(downloads, tgz[0])):
        log(f"  failed: npm pack {package}: {proc.stderr.strip().splitlines()[-1:]}")
        return False
    path = os.path.join(downloads, tgz[0])
    os.makedirs(into, exist_ok=True)
    with tarfile.open(path) as archive:
        archive.extractall(into, members=list(safe_members(archive, into)))
    os.remove(path)
    return True


def unpack_inner(tree):
    """Unpacks the gzipped sources, jars and source tarballs under tree."""
    for top, _, files in os.walk(tree):
        for name in files:
            path = os.path.join(top, name)
            lower = name.lower()
            try:
                if lower.endswith(GZIPPED_SOURCES) and not os.path.exists(path[:-3]):
                    with gzip.open(path, "rb") as src, open(path[:-3], "wb") as dst:
                        shutil.copyfileobj(src, dst)
                elif lower.endswith(".jar"):
                    with zipfile.ZipFile(path) as jar:
                        for member in jar.namelist():
                            if member.endswith(JAR_SOURCES) and ".." not in member.split("/") \
                                    and not member.startswith("/"):
                                jar.extract(member, path + ".src")
                elif lower.endswith((".tar.gz", ".tar.xz", ".tar.bz2", ".tgz")) and "/usr/src/" in path:
                    inner = path + ".d"
                    if not os.path.exists(inner):
                        with tarfile.open(path) as archive:
                            archive.extractall(inner, members=list(safe_members(archive, inner)))
            except (OSError, EOFError, zipfile.BadZipFile, tarfile.TarError, gzip.BadGzipFile) as e:
                log(f"  {path}: {e}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("dir", nargs="?", default=DEFAULT_DIR, help=f"where to unpack (default {DEFAULT_DIR})")
    parser.add_argument("--no-update", action="store_true", help="skip apt-get update")
    parser.add_argument("--only", choices=("deb", "npm"), help="fetch only the packages of one registry")
    parser.add_argument("--language", action="append", help="only the packages of these languages (repeatable)")
    args = parser.parse_args()

    target = os.path.realpath(args.dir)
    if target == ROOT or target.startswith(ROOT + os.sep):
        sys.exit(f"{args.dir}: lies inside the repository; give a scratch directory outside it")
    scratch = os.path.join(target, ".fetch")
    os.makedirs(scratch, exist_ok=True)

    wanted = []
    for language, packages in PACKAGES.items():
        if args.language and language not in args.language:
            continue
        for entry in packages:
            kind, _, name = entry.partition(":")
            if (not args.only or args.only == kind) and (kind, name) not in wanted:
                wanted.append((kind, name))
    if any(kind == "deb" for kind, _ in wanted) and not args.no_update:
        log("apt-get update")
        run(["apt-get", "update", "-q"], scratch)

    missing = []
    for kind, name in wanted:
        # "bootstrap@3" and "bootstrap@5" are two trees; "@scope/name" one directory.
        into = os.path.join(target, kind, name.lstrip("@").replace("/", "__"))
        if os.path.isdir(into) and os.listdir(into):
            continue
        log(f"{kind} {name}")
        fetched = fetch_deb(name, scratch, into) if kind == "deb" else fetch_npm(name, scratch, into)
        if fetched:
            unpack_inner(into)
        else:
            shutil.rmtree(into, ignore_errors=True)
            missing.append(f"{kind}:{name}")
    shutil.rmtree(scratch, ignore_errors=True)
    log(f"corpus in {target}" + (f"; not fetched: {', '.join(missing)}" if missing else ""))
    return 1 if missing else 0


if __name__ == "__main__":
    sys.exit(main())
