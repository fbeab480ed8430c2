"""Runs a test module's cases against the module and host tool named on the
command line (CTest passes the built ones)."""

import argparse
import sys
import unittest

sys.dont_write_bytecode = True

from bzfdemo.host import Host  # noqa: E402

_host = None


def host():
    return _host


def main():
    global _host
    parser = argparse.ArgumentParser()
    parser.add_argument("--tool", required=True)
    parser.add_argument("--module", required=True)
    args, rest = parser.parse_known_args()
    _host = Host(args.tool, args.module)
    unittest.main(argv=[sys.argv[0], *rest])
