/*
 * Draws the session id lazily and keeps it in one static, where 0 means that none has been drawn.
 */
#include "platform/application_session.h"

#include <cstring>

#include "platform/codec/crypto.h"
#include "platform/reset_hooks.h"

namespace Platform {

namespace {
int64_t s_id = 0;

[[maybe_unused]] const bool s_resetRegistered =
    ResetHooks::Add(ResetHooks::Scope::Services, &ApplicationSession::Reset);
}  // namespace

int64_t ApplicationSession::Id() {
    while (s_id <= 0) {
        const Crypto::Bytes bytes = Crypto::SecureRandomBytes(sizeof(uint64_t));
        uint64_t raw = 0;
        std::memcpy(&raw, bytes.data(), sizeof raw);
        // The shift clears the sign bit. Raw values 0 and 1 both give 0, which the loop rejects
        // and draws again.
        s_id = static_cast<int64_t>(raw >> 1);  // positive, 63 random bits
    }
    return s_id;
}

void ApplicationSession::SetId(int64_t id) { s_id = id > 0 ? id : 0; }

void ApplicationSession::Reset() { s_id = 0; }

}  // namespace Platform
