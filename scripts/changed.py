#!/usr/bin/env python3
"""Prints the files a check must look at again after the changes since the
branch left main: the headers or the source files changed since then, and
those that include a changed header, directly or through other headers.

    scripts/changed.py headers|sources

With no main to compare with (a clone without it), every file is printed.
Run from the top of the tree."""
import re
import subprocess
import sys


def git(*args):
    r = subprocess.run(["git"] + list(args), capture_output=True, text=True)
    return r.stdout.split() if r.returncode == 0 else None


def show(files):
    """One file a line; nothing at all for none."""
    for f in files:
        print(f)


def main():
    kind = sys.argv[1] if len(sys.argv) > 1 else ""
    if kind not in ("headers", "sources"):
        sys.exit("changed: say headers or sources")
    suffix = ".h" if kind == "headers" else ".cpp"
    tracked = git("ls-files", "--cached", "--others", "--exclude-standard", "*.h", "*.cpp") or []
    base = None
    for ref in ("origin/main", "main"):
        found = git("merge-base", "HEAD", ref)
        if found:
            base = found[0]
            break
    if base is None:
        show(f for f in sorted(tracked) if f.endswith(suffix))
        return
    changed = set(git("diff", "--name-only", base, "--", "*.h", "*.cpp") or [])
    changed |= set(git("ls-files", "--others", "--exclude-standard", "*.h", "*.cpp") or [])
    # Who includes whom, by the quoted includes (paths from the top of the tree).
    include = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
    includers = {}
    for f in tracked:
        try:
            with open(f, encoding="utf-8", errors="replace") as text:
                for target in include.findall(text.read()):
                    includers.setdefault(target, set()).add(f)
        except OSError:
            pass
    # Every file that reaches a changed header through its includes.
    reached, todo = set(changed), [f for f in changed if f.endswith(".h")]
    while todo:
        for f in includers.get(todo.pop(), ()):
            if f not in reached:
                reached.add(f)
                if f.endswith(".h"):
                    todo.append(f)
    present = set(tracked)
    show(sorted(f for f in reached if f.endswith(suffix) and f in present))


if __name__ == "__main__":
    main()
