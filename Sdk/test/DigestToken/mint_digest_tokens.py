#!/usr/bin/env python3
"""Reads a JSON array of outer token objects on standard input and writes one "DIGEST:" token a line.
A "token" member given as an object is written as its JSON text first, as a backend does."""
import base64
import json
import sys

for outer in json.load(sys.stdin):
    if isinstance(outer, dict) and isinstance(outer.get("token"), dict):
        outer["token"] = json.dumps(outer["token"])
    print("DIGEST:" + base64.b64encode(json.dumps(outer).encode("utf-8")).decode("ascii"))
