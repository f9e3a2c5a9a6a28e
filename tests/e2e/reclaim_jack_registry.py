#!/usr/bin/env python3
"""Frees the entries of JACK's server registry whose server process is gone.

JACK keeps one registry of at most eight servers per machine (/dev/shm/jack-shm-registry) and
reclaims an entry left by a killed server only for a new server of the same name; servers
killed outright under other names fill it until no server starts at all. This applies JACK's
own rule (an entry whose process no longer exists is free) to every name. Run it only while no
JACK server runs. It changes nothing when the registry's layout is not the one of JACK 1.9
(a 24-byte header and eight entries of a process id and a 260-byte name).
"""

import mmap
import os
import struct

REGISTRY = "/dev/shm/jack-shm-registry"
HEADER, ENTRY, SERVERS = 24, 264, 8

with open(REGISTRY, "r+b") as f, mmap.mmap(f.fileno(), 0) as registry:
    if registry[:4] != b"KCAJ" or struct.unpack("<I", registry[16:20])[0] != HEADER + SERVERS * ENTRY:
        raise SystemExit(0)
    for slot in range(SERVERS):
        at = HEADER + slot * ENTRY
        pid = struct.unpack("<i", registry[at:at + 4])[0]
        if pid > 0 and not os.path.exists("/proc/%d" % pid):
            registry[at:at + ENTRY] = bytes(ENTRY)
