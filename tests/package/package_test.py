#!/usr/bin/env python3
"""The packages of dist/ as a user meets them.

    package_test.py DIST

- every .deb passes lintian without a word, has the MIT licence in its
  copyright file (and no LICENSE beside it), installs into a throwaway root
  (dpkg --root) with its files where Debian puts them, and its program runs
  there, chrooted, in tmux;
- the maintainer is a setting: CPack's CPACK_PACKAGE_CONTACT (make package
  MAINTAINER=...) signs the .deb's Maintainer field and its changelog, and
  unset it says so;
- every Linux .tar.gz holds the install tree, the licence included, in a
  folder of its name, and its program runs in tmux from a root that holds
  nothing but the program, the terminal device and, for another processor,
  qemu-user's static emulator: the program needs no C library and no file
  of the machine;
- every Windows ZIP holds sievebench.exe, a README.txt and the licence as
  LICENSE.txt, both with CRLF line ends;
- the web ZIP holds the site (the page, its worker, both programs and the
  licence) at its top;
- SHA256SUMS covers every package and matches;
- make install (which says one line) and cmake --install --strip put the
  program, stripped, the manual page, the README and the licence under
  PREFIX, staged under DESTDIR.

Each run in a root: the first line, the result line, a typed line and
Enter, exit code 0, and the terminal's settings and modes as they were.
"""

import concurrent.futures
import glob
import gzip
import os
import re
import shutil
import subprocess
import sys
import tarfile
import tempfile
import traceback
import zipfile

sys.dont_write_bytecode = True
SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(SOURCE, "tests", "e2e"))

from sievebench_e2e import expect, expect_run_end  # noqa: E402
from tmux_terminal import ITERATIONS, RESULT, RESULT_TIMEOUT, Terminal  # noqa: E402

with open(os.path.join(SOURCE, "LICENSE"), "rb") as licence_file:
    LICENCE = licence_file.read()
# The licence's grant, which the Debian copyright file holds too (there each
# line indented by one blank).
LICENCE_GRANT = "Permission is hereby granted, free of charge, to any person obtaining a copy"

# Debian's architecture names, the archives' processor names, and the
# static emulator that runs each on this x86-64 machine (none: the kernel
# runs it itself).
ARCHITECTURES = {
    "amd64": ("x86_64", None),
    "i386": ("i686", None),
    "arm64": ("aarch64", "qemu-aarch64-static"),
    "armhf": ("armhf", "qemu-arm-static"),
    "riscv64": ("riscv64", "qemu-riscv64-static"),
    "ppc64el": ("ppc64le", "qemu-ppc64le-static"),
    "s390x": ("s390x", "qemu-s390x-static"),
}
EMULATOR = {processor: emulator for processor, emulator in ARCHITECTURES.values()}
# What each archive's README says of the sieve path its processor takes.
README_PATHS = {
    "x86_64": "  avx2 (8 cells at a time) where the processor has AVX2",
    "i686": "  avx2 (8 cells at a time) where the processor has AVX2",
    "aarch64": "  neon (4 cells at a time), which every AArch64 processor has.",
    "armhf": "  neon (4 cells at a time) where the system reports NEON, else plain",
    "ppc64le": "  vsx (4 cells at a time), which every POWER8 and later has.",
    "riscv64": "  rvv (as many cells at a time as the vector length holds) where the",
    "s390x": "  zvector (4 cells at a time) where the system reports the vector",
}

# Runs the program chrooted into ./root, with the caller's terminal bound
# onto root/dev/tty (the program opens /dev/tty for its keys), in mount and
# user namespaces of its own: nothing of the machine's file system is seen.
IN_ROOT = """unshare --user --map-root-user --mount sh -c \\
  'mount --bind /dev/tty root/dev/tty && exec chroot root "$@"' - {command}
"""


def run(args, **kwargs):
    return subprocess.run(args, check=True, capture_output=True, text=True, **kwargs)


def run_in_root(name, root_setup, command):
    """A whole run of `command` (argv inside the root) in tmux; root_setup(root)
    fills the root first."""
    with Terminal(name, "/bin/false") as t:
        root = os.path.join(t.dir, "root")
        os.makedirs(os.path.join(root, "dev"))
        open(os.path.join(root, "dev", "tty"), "w").close()
        root_setup(root)
        with open(os.path.join(t.dir, "in-root.sh"), "w") as script:
            script.write(IN_ROOT.format(command=" ".join(command)))
        t.run("s=$(stty -g); sh in-root.sh; check")
        first, _ = t.wait_for_row(ITERATIONS, "the first line")
        t.wait_for_row(RESULT, "the result line", RESULT_TIMEOUT)
        rows = t.rows()
        expect(re.fullmatch(RESULT, rows[first + 1]) is not None,
               "the result line is not below the first", t)
        t.type("ok")
        t.keys("Enter")
        expect_run_end(t, "ok")


def add_emulator(root, processor):
    """The processor's static emulator into the root as /qemu, if it needs one."""
    emulator = EMULATOR[processor]
    if emulator is None:
        return
    path = shutil.which(emulator)
    expect(path is not None, f"{emulator} not found (Debian package qemu-user-static)")
    shutil.copy(path, os.path.join(root, "qemu"))


def command_for(processor, program):
    """The command, inside the root, that runs program."""
    return ["/qemu", program] if EMULATOR[processor] else [program]


def check_deb(deb):
    arch = run(["dpkg-deb", "--field", deb, "Architecture"]).stdout.strip()
    processor, _ = ARCHITECTURES[arch]
    expect(os.path.basename(deb) == f"sievebench_{version(deb)}_{arch}.deb",
           f"{deb}: not named after its architecture {arch}")
    report = subprocess.run(["lintian", "--fail-on", "error,warning", "--allow-root", deb],
                            capture_output=True, text=True)
    expect(report.returncode == 0 and report.stdout == "",
           f"lintian {deb}:\n{report.stdout}{report.stderr}")

    def install(root):
        admin = os.path.join(root, "var", "lib", "dpkg")
        for sub in ("info", "updates", "triggers"):
            os.makedirs(os.path.join(admin, sub))
        open(os.path.join(admin, "status"), "w").close()
        run(["dpkg", "--root=" + root, "--force-architecture", "--log=/dev/null", "-i", deb])
        for path in ("usr/bin/sievebench", "usr/share/man/man1/sievebench.1.gz",
                     "usr/share/doc/sievebench/README", "usr/share/doc/sievebench/copyright",
                     "usr/share/doc/sievebench/changelog.gz"):
            expect(os.path.isfile(os.path.join(root, path)), f"{deb}: no /{path} once installed")
        listed = run(["dpkg", "--root=" + root, "-L", "sievebench"]).stdout
        expect("/usr/bin/sievebench" in listed.split("\n"), f"{deb}: dpkg does not list it")
        with open(os.path.join(root, "usr/share/doc/sievebench/copyright")) as copyright_file:
            copyright_text = copyright_file.read()
        expect(re.search(r"^License: Expat$", copyright_text, re.M) is not None
               and " " + LICENCE_GRANT in copyright_text
               and "Copyright: 2026 the sievebench developers" in copyright_text,
               f"{deb}: the copyright file does not grant the MIT licence")
        expect(not os.path.exists(os.path.join(root, "usr/share/doc/sievebench/LICENSE")),
               f"{deb}: a LICENSE beside the copyright file")
        add_emulator(root, processor)

    run_in_root(f"deb-{arch}", install, command_for(processor, "/usr/bin/sievebench"))


def version(path):
    match = re.match(r"sievebench[-_]([0-9.]+)[-_]", os.path.basename(path))
    expect(match is not None, f"{path}: no version in the name")
    return match.group(1)


def check_tarball(archive):
    match = re.fullmatch(r"(sievebench-[0-9.]+-linux-(\w+))\.tar\.gz", os.path.basename(archive))
    expect(match is not None and match.group(2) in EMULATOR, f"{archive}: unexpected name")
    folder, processor = match.groups()
    with tarfile.open(archive) as tar:
        members = {m.name: m for m in tar.getmembers()}
        for path in ("bin/sievebench", "share/man/man1/sievebench.1",
                     "share/doc/sievebench/README", "share/doc/sievebench/LICENSE"):
            expect(f"{folder}/{path}" in members, f"{archive}: no {folder}/{path}")
        expect(all(m.uid == 0 and m.gid == 0 for m in members.values()),
               f"{archive}: files not owned by root")
        expect(tar.extractfile(members[f"{folder}/share/doc/sievebench/LICENSE"]).read()
               == LICENCE, f"{archive}: LICENSE is not the project's")
        program = tar.extractfile(members[f"{folder}/bin/sievebench"]).read()
        readme = tar.extractfile(members[f"{folder}/share/doc/sievebench/README"]).read()
        manual = tar.extractfile(members[f"{folder}/share/man/man1/sievebench.1"]).read()
    expect(b"8421" not in readme, f"{archive}: the README's figure is not one measured")
    expect(README_PATHS[processor].encode() in readme,
           f"{archive}: the README does not tell the {processor} path")
    expect(f"\n.Os sievebench {version(archive)}\n".encode() in manual,
           f"{archive}: the manual page's .Os is not the name and version")

    def fill(root):
        with open(os.path.join(root, "sievebench"), "wb") as out:
            out.write(program)
        os.chmod(os.path.join(root, "sievebench"), 0o755)
        add_emulator(root, processor)

    run_in_root(f"tar-{processor}", fill, command_for(processor, "/sievebench"))


def check_zip(archive):
    match = re.fullmatch(r"(sievebench-[0-9.]+-win(32|64))\.zip", os.path.basename(archive))
    expect(match is not None, f"{archive}: unexpected name")
    folder = match.group(1)
    with zipfile.ZipFile(archive) as z:
        names = set(z.namelist())
        for name in ("sievebench.exe", "README.txt", "LICENSE.txt"):
            expect(f"{folder}/{name}" in names, f"{archive}: no {folder}/{name}")
        readme = z.read(f"{folder}/README.txt")
        licence = z.read(f"{folder}/LICENSE.txt")
    expect(licence == LICENCE.replace(b"\n", b"\r\n"),
           f"{archive}: LICENSE.txt is not the project's licence with CRLF line ends")
    expect(readme.count(b"\n") > 10 and readme.count(b"\n") == readme.count(b"\r\n"),
           f"{archive}: README.txt has line ends other than CRLF")
    expect(b"sievebench.exe" in readme and b"8421" not in readme,
           f"{archive}: README.txt is not the Windows one")
    expect(README_PATHS["x86_64"].encode() in readme,
           f"{archive}: README.txt does not tell the x86 paths")


def check_web_zip(archive):
    """The site for a static web host: the page and both programs at the top."""
    with zipfile.ZipFile(archive) as z:
        names = set(z.namelist())
        for name in ("index.html", "style.css", "page.js", "screen_model.js", "keys.js",
                     "worker.js", "LICENSE.txt", "sievebench.js", "sievebench.wasm",
                     "sievebench_simd.js", "sievebench_simd.wasm"):
            expect(name in names, f"{archive}: no {name} at the top")
        for name in ("sievebench.wasm", "sievebench_simd.wasm"):
            expect(z.read(name)[:4] == b"\0asm", f"{archive}: {name} is no WebAssembly module")
        expect(b"<noscript>" in z.read("index.html"), f"{archive}: index.html has no <noscript>")
        expect(b"MIT License" in z.read("LICENSE.txt"), f"{archive}: LICENSE.txt is not the licence")


def check_sums(dist):
    packages = sorted(os.path.basename(p) for p in glob.glob(os.path.join(dist, "*"))
                      if not p.endswith("SHA256SUMS"))
    with open(os.path.join(dist, "SHA256SUMS")) as sums:
        listed = sorted(line.split()[1].lstrip("*") for line in sums if line.strip())
    expect(listed == packages, f"SHA256SUMS lists {listed}, dist/ holds {packages}")
    run(["sha256sum", "--check", "--strict", "SHA256SUMS"], cwd=dist)


def check_install_tree(root, prefix, how):
    for path in ("bin/sievebench", "share/man/man1/sievebench.1",
                 "share/doc/sievebench/README", "share/doc/sievebench/LICENSE"):
        full = os.path.join(root + prefix, path)
        expect(os.path.isfile(full), f"{how}: no {prefix}/{path}")
    program = os.path.join(root + prefix, "bin/sievebench")
    expect(os.access(program, os.X_OK), f"{how}: the program is not executable")
    sections = run(["readelf", "--section-headers", "--wide", program]).stdout
    expect(".symtab" not in sections, f"{how}: the program is not stripped")
    # Nothing outside DESTDIR/PREFIX.
    outside = [p for p in glob.glob(os.path.join(root, "**"), recursive=True)
               if os.path.isfile(p) and not p.startswith(root + prefix + "/")]
    expect(not outside, f"{how}: files outside the prefix: {outside}")


def check_install(dist):
    with tempfile.TemporaryDirectory() as stage:
        said = run(["make", "--no-print-directory", "-C", SOURCE, "install", "PREFIX=/usr",
                    "DESTDIR=" + stage + "/make"])
        lines = (said.stdout + said.stderr).splitlines()
        expect(len(lines) == 1 and lines[0].endswith(" ..."),
               "make install says more than its note:\n" + said.stdout + said.stderr)
        check_install_tree(stage + "/make", "/usr", "make install")
        build = os.path.join(SOURCE, "build")
        env = dict(os.environ, DESTDIR=stage + "/cmake")
        run(["cmake", "--install", build, "--prefix", "/opt/sievebench", "--strip"], env=env)
        check_install_tree(stage + "/cmake", "/opt/sievebench", "cmake --install --strip")


def check_maintainer(dist):
    """CPack of the native build, as make package runs it, with and without
    a maintainer: the .deb's Maintainer field and its changelog's signature."""
    build = os.path.join(SOURCE, "build")
    for given, expected in ((None, "sievebench maintainer unset <"),
                            ("Ada Example <ada@example.org>", "Ada Example <ada@example.org>")):
        with tempfile.TemporaryDirectory() as out:
            setting = [] if given is None else ["-D", "CPACK_PACKAGE_CONTACT=" + given]
            run(["cpack", "--config", os.path.join(build, "CPackConfig.cmake"), "-G", "DEB",
                 "-B", out] + setting)
            deb, = glob.glob(os.path.join(out, "*.deb"))
            field = run(["dpkg-deb", "--field", deb, "Maintainer"]).stdout.strip()
            expect(field.startswith(expected), f"Maintainer {field!r}, not {expected!r}...")
            tree = os.path.join(out, "tree")
            run(["dpkg-deb", "--extract", deb, tree])
            with gzip.open(os.path.join(tree, "usr/share/doc/sievebench/changelog.gz"), "rt") as log:
                signature = [line for line in log if line.startswith(" -- ")]
            expect(len(signature) == 1 and signature[0].startswith(" -- " + field + "  "),
                   f"the changelog is signed {signature}, not by {field}")


def main():
    dist = os.path.abspath(sys.argv[1])
    cases = [("sums", check_sums, dist), ("install", check_install, dist),
             ("maintainer", check_maintainer, dist)]
    for deb in sorted(glob.glob(os.path.join(dist, "*.deb"))):
        cases.append((os.path.basename(deb), check_deb, deb))
    for archive in sorted(glob.glob(os.path.join(dist, "*.tar.gz"))):
        cases.append((os.path.basename(archive), check_tarball, archive))
    for archive in sorted(glob.glob(os.path.join(dist, "*.zip"))):
        check = check_web_zip if archive.endswith("-web.zip") else check_zip
        cases.append((os.path.basename(archive), check, archive))
    processors = {re.sub(r".*-linux-(\w+)\.tar\.gz", r"\1", p)
                  for p in glob.glob(os.path.join(dist, "*.tar.gz"))}
    missing = set(EMULATOR) - processors
    failed = []
    if missing:
        failed.append("targets")
        print(f"FAIL targets: no package for {sorted(missing)}")

    def attempt(case):
        name, check, path = case
        try:
            check(path)
            return name, None
        except Exception:  # noqa: BLE001 - every failure is reported by name
            return name, traceback.format_exc()

    # Emulated runs take tens of seconds each: a few side by side.
    with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
        for name, error in pool.map(attempt, cases):
            if error is None:
                print(f"PASS {name}")
            else:
                failed.append(name)
                print(f"FAIL {name}\n{error}")
    passed = len(cases) - (len(failed) - (1 if missing else 0))
    print(f"{passed} passed, {len(failed)} failed")
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
