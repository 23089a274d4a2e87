#!/usr/bin/python3
"""Reads an XML file the way an outside reader does (the standard library's expat, which
decodes the declared encoding and resolves character references) and prints every text
and attribute value, one "key<TAB>code points" line each, the code points in hex:

  N:TAG          the text of the N-th element (from 0, document order)
  N:TAG@NAME     the value of its attribute NAME

Exits with 3 when the parser refuses the file.
"""
import sys
import xml.etree.ElementTree as ET


def hex_of(text):
    return " ".join("%X" % ord(c) for c in text)


def main(path):
    try:
        root = ET.parse(path).getroot()
    except ET.ParseError as e:
        print("xml_dump: %s" % e)
        return 3
    for n, element in enumerate(root.iter()):
        print("%d:%s\t%s" % (n, element.tag, hex_of(element.text or "")))
        for name, value in element.attrib.items():
            print("%d:%s@%s\t%s" % (n, element.tag, name, hex_of(value)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
