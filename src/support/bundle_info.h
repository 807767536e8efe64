#pragma once

#include <QString>
#include <optional>

namespace velmo
{

// Identity of the running application. The application's main() registers it; test programs and tools
// register nothing, which the rest of the system reads as a development build.
struct BundleInfo {

    std::optional<QString> identifier;
    std::optional<QString> displayName;
    std::optional<QString> name;
    std::optional<QString> version; // short version, e.g. "0.1.0"
    std::optional<QString> build;   // build number, e.g. "1"

    static void registerMain(const BundleInfo& info);
    // For tests that need to play the application's role; restores the development state.
    static void clearMain();
    static std::optional<BundleInfo> main();
    static bool isRegistered() { return main().has_value(); }
};

} // namespace velmo
