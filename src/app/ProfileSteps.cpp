/*
 * Gathers the profile families' step rows and finds the step for a type id by walking them in
 * family order.
 */
#include "ProfileSteps.h"

#include <array>

namespace {

const std::array<std::span<const TProfileStep>, 15> &Families()
{
    // Built once, on the first call, from each family's span.
    static const std::array<std::span<const TProfileStep>, 15> families{
        MobileProfiles(),      AppleProfiles(),       AviProfiles(),            QuickTimeProfiles(),
        MpegProfiles(),        StreamingProfiles(),   FlashProfiles(),          AudioProfiles(),
        ZuneProfiles(),        PlayStationProfiles(), PortablePlayerProfiles(), BlackBerryProfiles(),
        XboxProfiles(),        ModernVideoProfiles(), ModernAudioProfiles(),
    };
    return families;
}

} // namespace

std::span<const std::span<const TProfileStep>> ProfileFamilies()
{
    return Families();
}

const TProfileStep *FindProfileStep(int32_t TypeId)
{
    // Linear search; a type id present in more than one family is answered with the first one
    // found.
    for (std::span<const TProfileStep> family : Families())
        for (const TProfileStep &step : family)
            if (step.TypeId == TypeId)
                return &step;
    return nullptr;
}
