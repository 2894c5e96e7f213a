#!/usr/bin/env python3
"""The layering check on small fixture trees: it passes a sound tree and fails each violation with
a line that names it."""

import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
CHECK = os.path.join(HERE, "check_layers.py")

CASES = [
    ("sound", 0, "no violation"),
    ("core_includes_a_service", 1, 'core/include/core/result.hpp: core includes "store/store.hpp" of services/store'),
    ("service_includes_app", 1, 'services/store/app_hooks.cpp: services/store includes "app/hooks.hpp"'),
    ("area_includes_app", 1, 'src/desktop/hooks.cpp: src/desktop includes "app/hooks.hpp"'),
    ("cycle", 1, "include cycle between folders: services/net -> services/store"),
]


def main():
    failures = 0
    for fixture, code, expected in CASES:
        run = subprocess.run([sys.executable, CHECK, os.path.join(HERE, "fixtures", fixture)],
                             capture_output=True, text=True)
        output = run.stdout + run.stderr
        if run.returncode != code or expected not in output:
            failures += 1
            print(f"{fixture}: expected exit {code} and {expected!r}, got exit {run.returncode}:\n{output}")
        else:
            print(f"{fixture}: ok")
    print(f"{len(CASES) - failures} passed, {failures} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
