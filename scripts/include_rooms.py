#!/usr/bin/env python3
"""Reads the #include lines under src/ and checks the house rules of the layout.

Prints which room includes which, and core's layers, then fails (exit 1) when
  - a room includes a room that stands above it,
  - a layer of core includes a layer that stands above it, or
  - units include each other in a circle, a unit being a .cpp file together
    with the .h file of the same name beside it (so a header that includes
    what its own .cpp file is included by counts as a circle).
The rooms from the ground up: platform, core, widgets, the feature rooms
(accounts, billing, listings, help; none may include another), app on top.
The launcher sits beside app and may use platform, core and widgets only;
the command-line companion (cli) beside them may use platform and core only.
Core's layers from the ground up: values, disk, journal, reading, actions.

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
# Rooms in layers: each sub-folder may include only layers at or below its own.
LAYERS = {"core": ["values", "disk", "journal", "reading", "actions"]}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def unit_of(name):
    """The unit a file belongs to: its path without the suffix."""
    return name.rsplit(".", 1)[0]


def layer_of(name):
    parts = name.split("/")
    if parts[0] not in LAYERS:
        return None
    return parts[1] if len(parts) > 2 else ""


def check_layers(name, inc, problems, layers):
    room = name.split("/")[0]
    if room not in LAYERS or inc.split("/")[0] != room:
        return
    order = LAYERS[room]
    mine, other = layer_of(name), layer_of(inc)
    for layer, path in ((mine, name), (other, inc)):
        if layer not in order:
            problems.append(f"{path}: not in a layer of {room} ({', '.join(order)})")
            return
    if mine != other:
        layers.setdefault(f"{room}/{mine}", set()).add(f"{room}/{other}")
    if order.index(other) > order.index(mine):
        problems.append(f"{name}: includes {inc}, which is in a layer above its own")


def find_circles(edges):
    """Every circle met by a depth-first search through `edges`."""
    circles = []
    state = {}
    stack = []

    def visit(node):
        state[node] = 1
        stack.append(node)
        for nxt in sorted(edges.get(node, ())):
            if state.get(nxt) == 1:
                circles.append(stack[stack.index(nxt):] + [nxt])
            elif nxt not in state:
                visit(nxt)
        stack.pop()
        state[node] = 2

    for node in sorted(edges):
        if node not in state:
            visit(node)
    return circles


def main():
    src = Path(sys.argv[1] if len(sys.argv) > 1 else Path(__file__).resolve().parent.parent / "src")
    files = {p.relative_to(src).as_posix(): p for p in src.rglob("*") if p.suffix in (".h", ".cpp")}
    units = {}
    problems = []
    rooms = {}
    layers = {}
    for name, path in sorted(files.items()):
        room = name.split("/")[0]
        for inc in INCLUDE.findall(path.read_text(encoding="utf-8")):
            if inc not in files:
                continue  # generated or outside src (moc output, the icon picture)
            if unit_of(inc) != unit_of(name):
                units.setdefault(unit_of(name), set()).add(unit_of(inc))
            other = inc.split("/")[0]
            if other == room:
                check_layers(name, inc, problems, layers)
                continue
            rooms.setdefault(room, set()).add(other)
            if room not in LEVEL or other not in LEVEL:
                problems.append(f"{name}: includes {inc} from a room the layout does not know")
            elif LEVEL[other] >= LEVEL[room]:
                problems.append(f"{name}: includes {inc}, which is not below its room")
            elif room in ONLY and other not in ONLY[room]:
                problems.append(f"{name}: includes {inc}, a room {room} may not use")

    for room in sorted(rooms):
        print(f"{room} -> {', '.join(sorted(rooms[room]))}")
    for layer in sorted(layers):
        print(f"{layer} -> {', '.join(sorted(layers[layer]))}")

    for circle in find_circles(units):
        problems.append("circle of units: " + " -> ".join(circle))

    for problem in problems:
        print(problem, file=sys.stderr)
    print(f"{len(files)} files in {len({unit_of(n) for n in files})} units, "
          f"{sum(len(v) for v in units.values())} includes between units: "
          + ("rules kept" if not problems else f"{len(problems)} problem(s)"))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
