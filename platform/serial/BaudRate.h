// Setting any baud rate needs the termios2 ioctls, whose header clashes with
// <termios.h>; they live in a translation unit of their own.
#pragma once

// Both return false when the ioctl fails.
bool SetRawModeAndRate(int fd, unsigned rate);
bool GetRate(int fd, unsigned* rate);
