#pragma once
// Builds uninstall information bytes by hand for the reader's tests, including records
// no writer would produce.

#include <cstdint>
#include <string>
#include <vector>

namespace testbytes {

using Bytes = std::vector<uint8_t>;

inline void Put32(Bytes* b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b->push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// A record of this type whose payload is the given bytes; length counts the header
// unless an explicit one is given.
inline Bytes Record(int type, const std::string& payload, int64_t length = -1) {
  Bytes b;
  b.push_back(static_cast<uint8_t>(type));
  b.push_back(0xAA);  // the three bytes the reader does not look at
  b.push_back(0xBB);
  b.push_back(0xCC);
  Put32(&b, length < 0 ? static_cast<uint32_t>(8 + payload.size()) : static_cast<uint32_t>(length));
  b.insert(b.end(), payload.begin(), payload.end());
  return b;
}

inline std::string Z(const std::string& s) { return s + std::string(1, '\0'); }

// A registry record: type 1, or 7 for the 64-bit view.
inline Bytes Key(uint32_t root, const std::string& subkey, int type = 1) {
  std::string payload(4, '\0');
  for (int i = 0; i < 4; ++i) payload[i] = static_cast<char>(root >> (8 * i));
  return Record(type, payload + Z(subkey));
}

// A scope record: the scope (0 per-machine, 1 per-user), then the installing user's SID.
inline Bytes Scope(uint32_t scope, const std::string& sid) {
  std::string payload(4, '\0');
  for (int i = 0; i < 4; ++i) payload[i] = static_cast<char>(scope >> (8 * i));
  return Record(9, payload + Z(sid));
}

inline Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

}  // namespace testbytes
