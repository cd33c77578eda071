#!/usr/bin/python3
"""A read-only FUSE file system whose folders answer after a delay, as on a
network mount or a seeking disk: many requests can wait at once, so listing
threads that wait in the kernel are what it measures.

Usage: bench/latency_fs.py MOUNTPOINT [--dirs N] [--files N] [--delay-ms MS]
Serves a tree of N folders (ten per level) with N files each; opening and
reading a folder waits MS milliseconds. Runs in the foreground; unmount with
`fusermount -u MOUNTPOINT` (or `umount`) to end it. Needs /dev/fuse and
Debian's python3-fusepy.
"""
import argparse
import errno
import stat
import time

import fusepy as fuse


class LatencyFs(fuse.Operations):
    def __init__(self, dirs, files, delay):
        self.delay = delay
        self.children = {"/": []}
        # Folder k is a child of folder (k - 1) // 10: ten per level.
        paths = ["/"]
        for k in range(1, dirs):
            parent = paths[(k - 1) // 10]
            path = (parent.rstrip("/") + f"/d{k}")
            paths.append(path)
            self.children[path] = []
            self.children[parent].append((f"d{k}", True))
        for path in paths:
            for f in range(files):
                self.children[path].append((f"f{f}", False))
        self.files = {p.rstrip("/") + "/" + name for p, kids in self.children.items() for name, d in kids if not d}

    def getattr(self, path, fh=None):
        now = 1_700_000_000
        if path in self.children:
            return {"st_mode": stat.S_IFDIR | 0o755, "st_nlink": 2, "st_size": 4096, "st_mtime": now,
                    "st_atime": now, "st_ctime": now}
        if path in self.files:
            return {"st_mode": stat.S_IFREG | 0o644, "st_nlink": 1, "st_size": 1000, "st_mtime": now,
                    "st_atime": now, "st_ctime": now}
        raise fuse.FuseOSError(errno.ENOENT)

    def opendir(self, path):
        if path not in self.children:
            raise fuse.FuseOSError(errno.ENOENT)
        time.sleep(self.delay)
        return 0

    def readdir(self, path, fh):
        time.sleep(self.delay)
        return [".", ".."] + [name for name, _ in self.children[path]]


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("mountpoint")
    parser.add_argument("--dirs", type=int, default=2000)
    parser.add_argument("--files", type=int, default=5)
    parser.add_argument("--delay-ms", type=float, default=5.0)
    args = parser.parse_args()
    fs = LatencyFs(args.dirs, args.files, args.delay_ms / 1000)
    # No kernel caching of names or attributes: every run asks again, like a cold cache.
    fuse.FUSE(fs, args.mountpoint, foreground=True, nothreads=False, ro=True,
              entry_timeout=0, attr_timeout=0, negative_timeout=0)


if __name__ == "__main__":
    main()
