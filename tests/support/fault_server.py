#!/usr/bin/env python3
"""A communications server that goes wrong on purpose, for the tests: it
stands between the program and a working server (the simulated network's),
passes every frame on both ways, and on the test's word

    stall()       sends the first half of the next frame to the program and
                  then nothing more, keeping the connection open (a server
                  that hangs mid-frame);
    close()       closes the program's connection (a server that goes away);
    drop_blocks() keeps answering the program's calls but passes on no block
                  of a file that a device was asked to send (a device that
                  announced a long file and then stops sending it; file
                  lists still come whole), until pass_blocks();
    announce(n)   passes on every reply that opens a file read (and, with
                  lists=True, a file list read) as announcing n bytes,
                  whatever the device announced, until announce(None);
    damage_list(offset, value)
                  passes on the first block of the next file lists with
                  the byte at that offset of the list set to value (its
                  checksums made again), until damage_list(None): a device
                  whose list came whole but is damaged;
    pause()       reads nothing more from either side and sends nothing,
                  keeping the connections open (a server that is stopped),
                  until resume(), after which all that waited goes on;
                  pause(name) does so once the program sends the request
                  that asks a device for the file of that name, which it
                  holds (held is set then);
    garbage()     sends the program bytes that are no frame of the protocol.
    drop_call()   passes on neither the program's next call or send nor
                  anything to the program until the program's call after it,
                  which goes on as usual (a server that dropped a call and
                  then kept silent); drop_call(name) does so with the send
                  that asks a device for the file of that name.

Frames are those of the server socket: type (1 byte), payload length (2
bytes, little endian), payload; an event (type 0x84) carries number (4
bytes), unit count (2 bytes) and the packet's units (2 bytes each, unit 0
the lead value, unit i packet byte i - 1).

    fault_server.py --listen SOCKET --upstream SOCKET

runs it alone: SIGUSR1 stalls, SIGUSR2 closes.
"""

import argparse
import os
import select
import selectors
import signal
import socket
import struct
import threading

CALL = 0x02
SEND = 0x03
EVENT = 0x84
FILE_REQUEST = 0x90  # the program asks for a file (byte 9: 0x11 a file, 0x10 the list)
FILE_REPLY = 0x91    # the device opens it (byte 10: the transfer's handle)
BLOCK_DATA = 0x93    # a block of it (byte 9: the handle)
READ_FILE = 0x11
READ_LIST = 0x10


def packet_of(kind, payload):
    """The packet bytes a send or an event frame carries (up to its first 12), or None."""
    at = {SEND: 12, EVENT: 4}.get(kind)
    if at is None or len(payload) < at + 2:
        return None
    count = struct.unpack_from("<H", payload, at)[0]
    count = min(count, (len(payload) - at - 2) // 2, 13)
    units = struct.unpack_from("<%dH" % count, payload, at + 2)
    return bytes(u & 0xFF for u in units[1:])


def requested_file(kind, payload):
    """The name of the file a send asks a device for (a file request's read), or None."""
    if kind != SEND or len(payload) < 14:
        return None
    count = min(struct.unpack_from("<H", payload, 12)[0], (len(payload) - 14) // 2)
    packet = bytes(u & 0xFF for u in struct.unpack_from("<%dH" % count, payload, 14)[1:])
    if len(packet) < 18 or packet[0] != 0xAC or packet[2] != FILE_REQUEST or packet[9] != READ_FILE:
        return None
    return packet[18:18 + packet[17]].decode("latin-1")


def announcing(frame, length):
    """The event frame with its file reply's length (bytes 12-14) replaced, its checksums made again."""
    return rewriting(frame, 12, bytes([(length >> 16) & 0xFF, (length >> 8) & 0xFF, length & 0xFF]))


def rewriting(frame, at, data):
    """The event frame with its packet's bytes from at on replaced by data, its checksums made again."""
    payload = bytearray(frame[3:])
    count = struct.unpack_from("<H", payload, 4)[0]
    units = list(struct.unpack_from("<%dH" % count, payload, 6))
    packet = bytearray(u & 0xFF for u in units[1:])
    packet[at:at + len(data)] = data
    total = running = 0
    for b in packet[:-2]:
        total = (total + b) & 0xFF
        running = (running + total) & 0xFF
    packet[-2], packet[-1] = running, total
    units[1:] = list(packet)
    struct.pack_into("<%dH" % count, payload, 6, *units)
    return frame[:3] + bytes(payload)


class FaultServer:
    def __init__(self, listen, upstream):
        self.listen_path = listen
        self.upstream_path = upstream
        self.lock = threading.Lock()
        self.stall_next = False
        self.stalled = threading.Event()
        self.close_now = False
        self.closed = threading.Event()
        self.dropping = False
        self.dropped = 0
        self.reading_file = False  # the last file request asked for a file, not the list
        self.muted = set()         # handles of the files whose blocks are dropped
        self.announced = None      # the length every read's reply announces (None: as the device said)
        self.announce_lists = False
        self.list_damage = None    # (offset, value) set into the first block of a file list
        self.reading_list = False  # the last file request asked for the list
        self.paused = False
        self.pause_at = None       # the name of the file whose request stops the server
        self.held = threading.Event()
        self.garbage_next = False
        self.drop_next_call = False
        self.drop_at = None        # the name of the file whose request is the call dropped
        self.silent = False        # a call was dropped: nothing goes to the program until its next call
        self.dropped_calls = 0
        self.done = False
        if os.path.exists(listen):
            os.unlink(listen)
        self.server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.server.bind(listen)
        self.server.listen(4)
        self.wake_r, self.wake_w = os.pipe()
        self.thread = threading.Thread(target=self.run, daemon=True)
        self.thread.start()

    # The test's words.
    def stall(self):
        with self.lock:
            self.stall_next = True
        os.write(self.wake_w, b"s")

    def close(self):
        with self.lock:
            self.close_now = True
        os.write(self.wake_w, b"c")

    def drop_blocks(self):
        with self.lock:
            self.dropping = True

    def pass_blocks(self):
        with self.lock:
            self.dropping = False
            self.muted.clear()

    def announce(self, length, lists=False):
        with self.lock:
            self.announced = length
            self.announce_lists = lists

    def damage_list(self, offset, value=0):
        with self.lock:
            self.list_damage = None if offset is None else (offset, value)

    def pause(self, name=None):
        with self.lock:
            if name is None:
                self.paused = True
            else:
                self.pause_at = name
                self.held.clear()
        os.write(self.wake_w, b"p")

    def resume(self):
        with self.lock:
            self.paused = False
        os.write(self.wake_w, b"r")

    def garbage(self):
        with self.lock:
            self.garbage_next = True
        os.write(self.wake_w, b"g")

    def drop_call(self, name=None):
        with self.lock:
            self.drop_next_call = True
            self.drop_at = name

    def stop(self):
        self.done = True
        os.write(self.wake_w, b"q")
        self.thread.join(5)
        self.server.close()
        if os.path.exists(self.listen_path):
            os.unlink(self.listen_path)

    def run(self):
        selector = selectors.DefaultSelector()
        selector.register(self.server, selectors.EVENT_READ, "accept")
        selector.register(self.wake_r, selectors.EVENT_READ, "wake")
        pairs = {}  # socket -> [peer, buffer, to_program]
        programs = []
        while not self.done:
            with self.lock:
                paused = self.paused
            if paused:
                # A stopped server: only the test's word is heard, and it may still close.
                ready, _, _ = select.select([self.wake_r], [], [], 0.5)
                if ready:
                    os.read(self.wake_r, 64)
                    with self.lock:
                        closing, self.close_now = self.close_now, False
                        paused = self.paused
                    if closing:
                        programs = self.close_all(selector, pairs, programs)
                    elif not paused:
                        # Going on: what was read and held before the stop goes first.
                        for entry in list(pairs.values()):
                            if entry[1] and entry[0] in pairs:
                                self.forward(entry)
                continue
            for key, _ in selector.select(0.5):
                with self.lock:
                    if self.paused:
                        break  # stopped at a request: nothing more is read
                if key.data == "accept":
                    program, _ = self.server.accept()
                    upstream = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
                    upstream.connect(self.upstream_path)
                    pairs[program] = [upstream, b"", False]
                    pairs[upstream] = [program, b"", True]
                    programs.append(program)
                    selector.register(program, selectors.EVENT_READ, "data")
                    selector.register(upstream, selectors.EVENT_READ, "data")
                    continue
                if key.data == "wake":
                    os.read(self.wake_r, 64)
                    with self.lock:
                        closing, self.close_now = self.close_now, False
                        garbage, self.garbage_next = self.garbage_next, False
                    if garbage:
                        for program in programs:
                            # An event frame announcing more than any frame may hold.
                            program.sendall(bytes([EVENT, 0xFF, 0xFF]) + bytes(range(64)))
                    if closing:
                        programs = self.close_all(selector, pairs, programs)
                    continue
                s = key.fileobj
                entry = pairs.get(s)
                if entry is None:
                    continue
                data = s.recv(65536)
                if not data:
                    peer = entry[0]
                    for t in (s, peer):
                        selector.unregister(t)
                        t.close()
                        pairs.pop(t, None)
                    programs = [p for p in programs if p in pairs]
                    continue
                if self.stalled.is_set():
                    continue  # a hung server reads and says nothing
                entry[1] += data
                self.forward(entry)
        for s in list(pairs):
            s.close()

    def close_all(self, selector, pairs, programs):
        """Closes every connection, the program's and the one upstream; no program is left connected."""
        for program in programs:
            upstream = pairs[program][0]
            for s in (program, upstream):
                selector.unregister(s)
                s.close()
                del pairs[s]
        self.closed.set()
        return []

    def forward(self, entry):
        peer, buffer, to_program = entry
        while len(buffer) >= 3:
            kind, length = buffer[0], struct.unpack_from("<H", buffer, 1)[0]
            if len(buffer) < 3 + length:
                break
            frame, buffer = buffer[:3 + length], buffer[3 + length:]
            with self.lock:
                if not to_program and kind in (CALL, SEND):
                    if self.drop_next_call and self.drop_at in (None, requested_file(kind, frame[3:])):
                        self.drop_next_call = False
                        self.silent = True
                        self.dropped_calls += 1
                        continue
                    if self.pause_at is not None and requested_file(kind, frame[3:]) == self.pause_at:
                        # Stopped at the request, which is held with all after it until resume().
                        self.pause_at = None
                        self.paused = True
                        self.held.set()
                        buffer = frame + buffer
                        break
                    self.silent = False
                elif to_program and self.silent:
                    continue
            packet = packet_of(kind, frame[3:])
            if not to_program and packet and len(packet) > 9 and packet[0] == 0xAC and packet[2] == FILE_REQUEST:
                with self.lock:
                    self.reading_file = packet[9] == READ_FILE
                    self.reading_list = packet[9] == READ_LIST
            if to_program and packet and len(packet) > 10 and packet[0] == 0xAC:
                with self.lock:
                    if packet[2] == FILE_REPLY and self.dropping and self.reading_file:
                        self.muted.add(packet[10])
                    mute = self.dropping and packet[2] == BLOCK_DATA and packet[9] in self.muted
                if mute:
                    self.dropped += 1
                    continue
            if to_program and packet and len(packet) > 10 and packet[0] == 0xAC and packet[2] == FILE_REPLY \
                    and packet[9] == 1:
                with self.lock:
                    length = self.announced
                    if not (self.reading_file or (self.announce_lists and self.reading_list)):
                        length = None
                if length is not None:
                    frame = announcing(frame, length)
            if to_program and packet and len(packet) > 11 and packet[0] == 0xAC and packet[2] == BLOCK_DATA \
                    and packet[10] == 0 and packet[11] == 1:
                with self.lock:
                    damage = self.list_damage if self.reading_list else None
                if damage is not None:
                    # Block data: handle (9), block (10-11), count (12-13), the list's bytes from 14.
                    frame = rewriting(frame, 14 + damage[0], bytes([damage[1]]))
            if to_program:
                with self.lock:
                    stall, self.stall_next = self.stall_next, False
                if stall:
                    peer.sendall(frame[:max(1, len(frame) // 2)])
                    self.stalled.set()
                    buffer = b""
                    break
            peer.sendall(frame)
        entry[1] = buffer


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--listen", required=True)
    parser.add_argument("--upstream", required=True)
    a = parser.parse_args()
    server = FaultServer(a.listen, a.upstream)
    signal.signal(signal.SIGUSR1, lambda *_: server.stall())
    signal.signal(signal.SIGUSR2, lambda *_: server.close())
    signal.signal(signal.SIGTERM, lambda *_: server.stop())
    try:
        server.thread.join()
    except KeyboardInterrupt:
        server.stop()


if __name__ == "__main__":
    main()
