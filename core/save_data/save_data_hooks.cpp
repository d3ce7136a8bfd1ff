/*
 * Answers the version from a replaceable source, or from the device when none is set, and passes
 * warnings to the engine log. The source is one process-wide function shared by the setter, the
 * reader and the reset.
 */
#include "core/save_data/save_data_hooks.h"

#include <utility>

#include "engine/log.h"
#include "platform/device/device_info.h"
#include "platform/reset_hooks.h"

namespace SVCore::SaveData {

namespace {

// Created on first call, so use during static initialisation finds it constructed.
std::function<std::string()>& VersionSource() {
    static std::function<std::string()> s_source;
    return s_source;
}

}  // namespace

std::string SaveDataHooks::ApplicationVersion() {
    if (const auto& source = VersionSource()) return source();
    // The platform's version, the same text Application::GetApplicationVersion answers.
    return Platform::DeviceInfo::ApplicationVersion();
}

void SaveDataHooks::Warning(std::string_view message) { Engine::Log::Warning(message); }

void SaveDataHooks::SetVersionSource(std::function<std::string()> source) { VersionSource() = std::move(source); }

void SaveDataHooks::Reset() { VersionSource() = nullptr; }

}  // namespace SVCore::SaveData

namespace {
// Initialised only for its side effect of registering Reset.
[[maybe_unused]] const bool s_resetRegistered =
    Platform::ResetHooks::Add(Platform::ResetHooks::Scope::Services, &SVCore::SaveData::SaveDataHooks::Reset);
}  // namespace
