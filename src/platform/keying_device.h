// The device behind a keying port: a serial port whose modem-control lines key the transmitter
// (bit 0 of the register value is DTR, the key; bit 1 is RTS, PTT; the other bits are ignored) or
// a parallel port through ppdev (the value is the printer control register). Which device stands
// behind COM1..COM4 and LPT1..LPT2 is a setting (KeyingDevicePaths) that the command line can
// change.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace cwlog {

// Device paths for keying ports 1..6 (COM1..COM4, LPT1, LPT2); port 7 is NONE.
struct KeyingDevicePaths {
  std::array<std::string, 6> paths = {"/dev/ttyS0", "/dev/ttyS1",    "/dev/ttyS2",
                                      "/dev/ttyS3", "/dev/parport0", "/dev/parport1"};
};

class KeyingDevice {
 public:
  virtual ~KeyingDevice() = default;
  // The register as the device reports it (a serial port: DTR as bit 0, RTS as bit 1); 0 when
  // the device no longer answers.
  virtual uint8_t Read() = 0;
  virtual void Write(uint8_t value) = 0;

  // Opens the device of keying port 1..6. A serial port is opened once, its lines are cleared at
  // once and its speed is set to 0 (B0), which the kernel keeps for the port: Linux raises DTR
  // and RTS when a port is opened at any other speed, so a port that cwlog has had open before is
  // opened again (the next start, the port chosen again) without a pulse on the key or PTT line.
  // Returns null for port 7 (NONE) and for a device that cannot be opened; in that case `notice`
  // gets one line naming the device and the reason.
  static std::unique_ptr<KeyingDevice> Open(int port, const KeyingDevicePaths& paths,
                                            std::string* notice);

  // One line about the first read or write that failed (a USB adapter pulled out, say), or an
  // empty string. A device reports one failure only, so a dead port does not flood the operator.
  std::string TakeNotice();

  // The register value that leaves the transmitter unkeyed with PTT off: the device leaves it
  // behind when it is closed (at the end, when another port is chosen, when a failed device is
  // dropped), and the last-resort release below writes it.
  void SetIdleValue(uint8_t value);
  // Writes the idle value to the device that is open, if any, using only what a signal handler
  // may call: for a process that ends from inside a signal handler. True when a device was open.
  static bool ReleaseFromSignalHandler();

 protected:
  // `label` names the port and its device in notices: "COM1 (/dev/ttyS0)".
  explicit KeyingDevice(std::string label) : label_(std::move(label)) {}
  // Records the failure of `what` with errno `error`, unless one was recorded before.
  void Failed(const char* what, int error);
  // The idle value, once the keyer has given it.
  std::optional<uint8_t> idleValue() const { return idleValue_; }

 private:
  std::optional<uint8_t> idleValue_;
  std::string label_;
  std::string notice_;
  bool failed_ = false;
};

}  // namespace cwlog
