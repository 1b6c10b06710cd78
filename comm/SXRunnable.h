// A job that runs on a thread of its own.
#pragma once

class CSXRunnable {
 public:
  virtual int Run() = 0;
  virtual ~CSXRunnable() = default;
};
