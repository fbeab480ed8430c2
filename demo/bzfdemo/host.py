"""The project's VST2 host tool (bzf-vsthost) driving a built module."""

import re
import subprocess
from dataclasses import dataclass


class HostToolError(RuntimeError):
    pass


@dataclass
class Parameter:
    index: int
    id: str
    name: str
    value: float
    display: str


class Host:
    def __init__(self, tool, module):
        self.tool = str(tool)
        self.module = str(module)

    def run(self, *args):
        result = subprocess.run([self.tool, *map(str, args)], capture_output=True, text=True)
        if result.returncode != 0:
            raise HostToolError(f"bzf-vsthost {args[0]} failed: {result.stderr.strip()}")
        return result.stdout

    def parameters(self, state=None):
        """The parameters as a host shows them, after loading a saved state."""
        extra = ["--state", state] if state is not None else []
        return parse_parameters(self.run("info", self.module, *extra))

    def save_state(self, out, sets, state=None):
        extra = ["--state", state] if state is not None else []
        self.run("save-state", self.module, "--out", out, *extra, *set_args(sets))

    def render(self, out, state=None, sets=None, source=None, rate=48000, seconds=None, play=None):
        args = ["render", self.module, "--out", out, "--rate", rate, "--no-progress"]
        if source is not None:
            args += ["--in", source]
        if state is not None:
            args += ["--state", state]
        if seconds is not None:
            args += ["--seconds", seconds]
        if play is not None:
            args += ["--play", play]
        return self.run(*args, *set_args(sets or {}))

    def signal(self, out, rate, seconds):
        self.run("signal", "--out", out, "--rate", rate, "--seconds", seconds)


def set_args(sets):
    args = []
    for key, value in sets.items():
        args += ["--set", f"{key}={value:.9g}"]
    return args


def parse_parameters(info):
    """Parameters by ID from `info` output, whose table has fixed columns
    under the header (names and display texts contain spaces)."""
    lines = info.splitlines()
    header = next(i for i, line in enumerate(lines) if re.match(r"\s+index\s+id\s+name", line))
    columns = {word: lines[header].index(word) for word in ("id", "name", "label", "value", "display")}
    params = {}
    for line in lines[header + 1:]:
        if not line.strip():
            break
        p = Parameter(index=int(line[:columns["id"]]),
                      id=line[columns["id"]:columns["name"]].strip(),
                      name=line[columns["name"]:columns["label"]].strip(),
                      value=float(line[columns["value"]:columns["display"]]),
                      display=line[columns["display"]:].strip())
        params[p.id] = p
    return params


def frequency_of(display):
    """Hz from a frequency the plug-in shows ("250 Hz", "4.0 kHz")."""
    match = re.fullmatch(r"([0-9.]+) (k?)Hz", display)
    if not match:
        raise ValueError(f"not a frequency: {display!r}")
    return float(match.group(1)) * (1000.0 if match.group(2) else 1.0)
