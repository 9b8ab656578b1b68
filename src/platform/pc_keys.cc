#include "platform/pc_keys.h"

#include "platform/machine.h"

namespace cwlog {

keys::PcKey ReadPcKey(Machine& machine) {
  keys::PcKey key{machine.ReadKey()};
  if (key.code == 0) key.scan = machine.ReadKey();
  return key;
}

}  // namespace cwlog
