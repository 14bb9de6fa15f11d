#!/usr/bin/env python3
"""Packs the Windows build's portable folder for a release: porumina-VERSION-win64.zip and the
installer porumina-VERSION-win64-setup.exe (Debian's NSIS, packaging/windows/porumina.nsi).

    tools/windows/package.py BUILD_WINDOWS VERSION OUTDIR

BUILD_WINDOWS is what tools/windows.sh built (its porumina/ folder and windows/porumina.ico).
Both files hold nothing of the machine or the moment: entries in byte order of their names,
every time SOURCE_DATE_EPOCH's (which must be set), fixed modes, and NSIS without file times.
"""
import os
import subprocess
import sys
import tempfile
import time
import zipfile
from pathlib import Path

REPOSITORY = Path(__file__).resolve().parents[2]
SCRIPT = REPOSITORY / "packaging" / "windows" / "porumina.nsi"
TOP = "porumina"


def entries(folder):
    """The folder's subfolders and files, relative, with '/', in byte order."""
    found = []
    for root, dirs, files in os.walk(folder):
        base = Path(root).relative_to(folder)
        found += [(base / name, True) for name in dirs]
        found += [(base / name, False) for name in files]
    return sorted(found, key=lambda entry: entry[0].as_posix().encode())


def write_zip(folder, outfile, epoch):
    # A zip keeps local time in 2-second steps from 1980; UTC makes it the same in every zone.
    stamp = max(time.gmtime(epoch)[:6], (1980, 1, 1, 0, 0, 0))
    with zipfile.ZipFile(outfile, "w") as archive:
        for path, is_dir in [(Path(), True)] + entries(folder):
            name = (Path(TOP) / path).as_posix() + ("/" if is_dir else "")
            info = zipfile.ZipInfo(name, date_time=stamp)
            info.create_system = 3  # Unix, so the modes below are read
            if is_dir:
                info.external_attr = (0o40755 << 16) | 0x10
                archive.writestr(info, b"")
            else:
                info.external_attr = 0o100644 << 16
                info.compress_type = zipfile.ZIP_DEFLATED
                archive.writestr(info, (folder / path).read_bytes(), compresslevel=9)


def nsis_path(path):
    return "\\".join(path.parts)


def write_installer(folder, icon, version, outfile):
    listed = entries(folder)
    install, remove = [], []
    for path, is_dir in listed:
        if is_dir:
            install.append(f'  SetOutPath "$INSTDIR\\{nsis_path(path)}"')
        else:
            parent = "$INSTDIR" + "".join("\\" + part for part in path.parent.parts)
            install.append(f'  SetOutPath "{parent}"')
            install.append(f'  File "{folder / path}"')
            remove.append(f'  Delete "$INSTDIR\\{nsis_path(path)}"')
    # Folders after their contents, the deepest first; RMDir leaves a folder that is not empty.
    remove += [f'  RMDir "$INSTDIR\\{nsis_path(path)}"' for path, is_dir in reversed(listed) if is_dir]
    with tempfile.TemporaryDirectory() as work:
        files = Path(work) / "files.nsh"
        files.write_text("!macro InstallFiles\n" + "\n".join(install) + "\n!macroend\n"
                         "!macro RemoveFiles\n" + "\n".join(remove) + "\n!macroend\n",
                         encoding="utf-8")
        subprocess.run(["makensis", "-WX", "-V2", "-INPUTCHARSET", "UTF8",
                        f"-DVERSION={version}", f"-DICON={icon}", f"-DOUTFILE={outfile}",
                        f"-DFILES={files}", str(SCRIPT)], check=True)


def main():
    if len(sys.argv) != 4:
        sys.exit("usage: tools/windows/package.py BUILD_WINDOWS VERSION OUTDIR")
    build, version, outdir = Path(sys.argv[1]).resolve(), sys.argv[2], Path(sys.argv[3]).resolve()
    epoch = os.environ.get("SOURCE_DATE_EPOCH")
    if not epoch:
        sys.exit("package.py: SOURCE_DATE_EPOCH is not set (tools/release.sh sets it)")
    folder = build / "porumina"
    if not (folder / "porumina.exe").is_file():
        sys.exit(f"package.py: {folder / 'porumina.exe'} is not built (tools/windows.sh)")
    outdir.mkdir(parents=True, exist_ok=True)
    name = f"porumina-{version}-win64"
    write_zip(folder, outdir / f"{name}.zip", int(epoch))
    write_installer(folder, build / "windows" / "porumina.ico", version, outdir / f"{name}-setup.exe")
    print(f"package.py: {outdir / name}.zip and {name}-setup.exe")


if __name__ == "__main__":
    main()
