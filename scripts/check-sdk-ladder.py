#!/usr/bin/env python3
"""The Sdk module's folders form a ladder, as the modules do: the backend client at the bottom, then the
session, then the services over it, then the context that builds them all, then the public factories.
A folder of Sdk/src may include its own headers, the public headers (Sdk/include) and those of folders
on lower rungs, never those of its own rung or a higher one. Public headers include no private one.
A folder of Sdk/src missing from the ladder fails too, so that a new folder is given its place.

usage: check-sdk-ladder.py <source root>"""
import os, re, signal, sys

signal.signal(signal.SIGPIPE, signal.SIG_DFL)

# Bottom first; the folders of one rung include nothing of one another.
LADDER = [
    # Services the whole module shares: the backend's messages, time points and observable helpers,
    # web sockets, option parsing, tokens, testing switches, media helpers.
    ["BackendMessages", "Api/Common", "Api/Networking", "Api/Testing", "Cli", "DigestToken", "Media"],
    # The backend client and the records it reads and writes.
    ["Api/Protocol"],
    # The session, and the context's interface it and the services over it are given.
    ["Api/Kovra"],
    # Services over the session.
    ["Api/Authentication", "Api/Chat", "Api/Room"],
    ["Api/Express"],
    # The context: it builds the object factories and the services' factories.
    ["Api"],
    # The public factories, over the process's one context.
    ["Chat", "Express", "Kovra", "Room"],
    # The public interface's facade over the public factories and objects.
    ["Facade"],
]

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def folder_of(relative):
    """The ladder folder of a path relative to Sdk/src: Api/<X> for files under Api/<X>, else the top folder."""
    parts = relative.split("/")[:-1]
    if not parts:
        return "."
    if parts[0] == "Api" and len(parts) > 1:
        return "Api/" + parts[1]
    return parts[0]


def main():
    root = sys.argv[1]
    src = os.path.join(root, "Sdk", "src")
    public = os.path.join(root, "Sdk", "include")
    rung = {folder: index for index, folders in enumerate(LADDER) for folder in folders}
    failures = []

    for directory, _, names in sorted(os.walk(src)):
        for name in sorted(names):
            if not name.endswith((".h", ".cpp")):
                continue
            path = os.path.join(directory, name)
            relative = os.path.relpath(path, src)
            own = folder_of(relative)
            if own not in rung:
                failures.append(f"Sdk/src/{relative}: folder '{own}' has no place in the ladder "
                                "(LADDER in scripts/check-sdk-ladder.py)")
                continue
            for number, line in enumerate(open(path, errors="replace"), 1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                included = match.group(1)
                if not os.path.isfile(os.path.join(src, included)):
                    continue
                target = folder_of(included)
                if target == own or rung.get(target, -1) < rung[own]:
                    continue
                failures.append(f"Sdk/src/{relative}:{number}: includes \"{included}\" of '{target}', which is not "
                                f"below '{own}'")

    for directory, _, names in sorted(os.walk(public)):
        for name in sorted(names):
            path = os.path.join(directory, name)
            for number, line in enumerate(open(path, errors="replace"), 1):
                match = INCLUDE.match(line)
                if match and os.path.isfile(os.path.join(src, match.group(1))):
                    failures.append(f"{os.path.relpath(path, root)}:{number}: a public header includes the private "
                                    f"\"{match.group(1)}\"")

    for failure in failures[:50]:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
