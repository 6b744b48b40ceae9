# sample.nix: Nix for the golden test.
{ pkgs ? import <nixpkgs> { }, lib ? pkgs.lib, version ? "1.2.3" }:

/* A block
   comment */
let
  name = "sample-${version}";
  src = ./src;
  inherit (lib) optional;
  flags = [ "-O2" ] ++ optional pkgs.stdenv.isLinux "-static";
in
pkgs.stdenv.mkDerivation rec {
  pname = "sample";
  inherit version src;
  meta.homepage = https://example.org/sample;
  buildInputs = with pkgs; [ zlib openssl ];
  enableParallelBuilding = true;
  jobs = 4;
  buildPhase = ''
    make ''${MAKEFLAGS} -j${toString jobs} CFLAGS="${lib.concatStringsSep " " flags}"
    echo "it's built" '''quoted'''
  '';
  passthru = { inherit name; check = x: x != null; };
  shellHook = if builtins.pathExists /etc/nixos then "echo nixos" else "";
}
