"""Saved states: the plug-in's settings document inside its "VC2!" envelope."""

import struct
import xml.etree.ElementTree as ElementTree


def document(path):
    """The root element of the settings document in a saved state."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:4] != b"VC2!":
        raise ValueError(f"{path}: not a saved state")
    length = struct.unpack_from("<I", data, 4)[0]
    text = data[8:8 + length].split(b"\0", 1)[0]
    return ElementTree.fromstring(text)


def saved_values(path, ids):
    """The values the document holds for these parameter IDs."""
    root = document(path)
    return {i: float(root.attrib[i]) for i in ids if i in root.attrib}


def envelope(attributes):
    """A saved state holding a settings document with only these attributes."""
    element = ElementTree.Element("settings", attributes)
    text = b'<?xml version="1.0" encoding="UTF-8"?> ' + ElementTree.tostring(element)
    return b"VC2!" + struct.pack("<I", len(text)) + text + b"\0"


def with_attribute(path, name, value):
    """Rewrites a saved state with one attribute of its document set, as the
    plug-in's editor sets one that is no parameter (the oversampling)."""
    root = document(path)
    root.set(name, str(value))
    text = b'<?xml version="1.0" encoding="UTF-8"?> ' + ElementTree.tostring(root)
    with open(path, "wb") as f:
        f.write(b"VC2!" + struct.pack("<I", len(text)) + text + b"\0")
