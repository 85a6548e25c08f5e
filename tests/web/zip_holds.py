"""zip_holds.py ZIP FOLDER: the zip holds exactly the folder's files, each
byte for byte (read by Python's own zip reader, not the page's writer)."""
import os
import sys
import zipfile


def main():
    archive, folder = sys.argv[1], sys.argv[2]
    wanted = sorted(os.listdir(folder))
    with zipfile.ZipFile(archive) as zipped:
        names = sorted(zipped.namelist())
        if names != wanted:
            missing, extra = set(wanted) - set(names), set(names) - set(wanted)
            sys.exit(f"FAIL: the zip holds {len(names)} files, not {len(wanted)}: "
                     f"missing {sorted(missing)[:5]}, not wanted {sorted(extra)[:5]}")
        for name in names:
            with open(os.path.join(folder, name), "rb") as native:
                if zipped.read(name) != native.read():
                    sys.exit(f"FAIL: {name} in the zip differs from the native viewer's")
    print(f"ok: the zip holds the native viewer's {len(names)} files, byte for byte", file=sys.stderr)


main()
