#!/usr/bin/env python3
"""Reads the #include lines under src/ and checks the house rules of the layout.

Prints which room includes which, then fails (exit 1) when
  - a room includes a room that stands above it, or
  - the includes between files form a circle.
The rooms from the ground up: platform, core, widgets, the feature rooms
(accounts, billing, listings, help; none may include another), app on top.
The launcher sits beside app and may use platform, core and widgets only;
the command-line companion (cli) beside them may use platform and core only.

    python3 scripts/include_rooms.py [src-folder]
"""
import re
import sys
from pathlib import Path

LEVEL = {"platform": 0, "core": 1, "widgets": 2,
         "accounts": 3, "billing": 3, "listings": 3, "help": 3,
         "app": 4, "launcher": 4, "cli": 4}
# Rooms that may include only the rooms named here, whatever their level.
ONLY = {"cli": {"platform", "core"}}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def main():
    src = Path(sys.argv[1] if len(sys.argv) > 1 else Path(__file__).resolve().parent.parent / "src")
    files = {p.relative_to(src).as_posix(): p for p in src.rglob("*") if p.suffix in (".h", ".cpp")}
    edges = {}
    problems = []
    rooms = {}
    for name, path in sorted(files.items()):
        room = name.split("/")[0]
        targets = []
        for inc in INCLUDE.findall(path.read_text(encoding="utf-8")):
            if inc not in files:
                continue  # generated or outside src (moc output, the icon picture)
            targets.append(inc)
            other = inc.split("/")[0]
            if other == room:
                continue
            rooms.setdefault(room, set()).add(other)
            if room not in LEVEL or other not in LEVEL:
                problems.append(f"{name}: includes {inc} from a room the layout does not know")
            elif LEVEL[other] >= LEVEL[room]:
                problems.append(f"{name}: includes {inc}, which is not below its room")
            elif room in ONLY and other not in ONLY[room]:
                problems.append(f"{name}: includes {inc}, a room {room} may not use")
        edges[name] = targets

    for room in sorted(rooms):
        print(f"{room} -> {', '.join(sorted(rooms[room]))}")

    # Depth-first search for a circle through the file-level includes.
    state = {}
    stack = []

    def visit(node):
        state[node] = 1
        stack.append(node)
        for nxt in edges.get(node, []):
            if state.get(nxt) == 1:
                circle = stack[stack.index(nxt):] + [nxt]
                problems.append("circle: " + " -> ".join(circle))
            elif nxt not in state:
                visit(nxt)
        stack.pop()
        state[node] = 2

    for node in sorted(edges):
        if node not in state:
            visit(node)

    for problem in problems:
        print(problem, file=sys.stderr)
    print(f"{len(files)} files, {sum(len(v) for v in edges.values())} includes: "
          + ("rules kept" if not problems else f"{len(problems)} problem(s)"))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
