#!/usr/bin/env python3
"""Reads the host's mail files and zip archives with Python's own readers, for the tests.

read_export.py mail FILE: the message as JSON (headers decoded, each part's bytes in hex).
read_export.py zip FILE: the archive's entries as JSON, after zipfile's CRC check.
"""
import email
import email.policy
import json
import sys
import zipfile


def mail(path):
    with open(path, "rb") as f:
        raw = f.read()
    message = email.message_from_bytes(raw, policy=email.policy.default)
    head = raw.split(b"\r\n\r\n", 1)[0].decode("ascii")
    parts = []
    for part in message.iter_parts():
        parts.append({
            "type": part.get_content_type(),
            "charset": part.get_content_charset(),
            "filename": part.get_filename(),
            "text": part.get_content().replace("\r\n", "\n") if part.get_content_maintype() == "text" and not part.get_filename() else None,
            "hex": part.get_payload(decode=True).hex(),
        })
    return {
        "subject": str(message["subject"]),
        "raw_head": head,
        "to": message["to"],
        "unsent": message["x-unsent"],
        "mime": message["mime-version"],
        "type": message.get_content_type(),
        "defects": len(message.defects),
        "parts": parts,
    }


def archive(path):
    with zipfile.ZipFile(path) as z:
        return {
            "bad": z.testzip(),
            "entries": [{"name": i.filename, "compress": i.compress_type, "hex": z.read(i).hex()} for i in z.infolist()],
        }


if __name__ == "__main__":
    what, path = sys.argv[1], sys.argv[2]
    print(json.dumps(mail(path) if what == "mail" else archive(path)))
