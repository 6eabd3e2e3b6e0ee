/*
 * Works out each setting's effective value from five sources by a fixed precedence and records
 * which source won, so that callers can tell a policy's setting from the user's. ResolveCfg walks
 * the settings by index and copies each field from the first source whose Has flag is set, through
 * CopySetting; it leaves cfg's entry value in place when no source has it. TCfgSources then
 * answers whether one setting, or any dialog setting, came from a policy. The TSetting enum,
 * kSettingNames and CopySetting's cases all share one index order.
 */
#include "src/cfgSources.h"

// Indexed by TSetting, so each name sits at its enum value's position; a new setting needs a name
// here, an enum entry and a case in CopySetting.
const char* const kSettingNames[kSettingCount] = {"CoverArea",    "TransitionTime",  "MovementType",
                                                  "DrawBorders",  "TextLine1",       "TextLine2",
                                                  "KeepClearTop", "KeepClearBottom", "StartAfterIdle",
                                                  "BandDarkness"};

// Only the two policy sources count; a value from Own or a recommendation stays editable. Of is
// read unchecked, so setting must lie in 0..kSettingCount-1.
bool TCfgSources::Enforced(int setting) const {
    return Of[setting] == TSettingSource::MachinePolicy || Of[setting] == TSettingSource::UserPolicy;
}

bool TCfgSources::AnyEnforced() const {
    // Only the first kDialogSettingCount indexes are checked, so a policy on KeepClearTop or any
    // later setting does not count here.
    for (int i = 0; i < kDialogSettingCount; ++i) {
        if (Enforced(i)) return true;
    }
    return false;
}

namespace {

// An index without a case copies nothing and leaves to's field as it was.
void CopySetting(int setting, const TCfg& from, TCfg& to) {
    switch (setting) {
        case stCoverArea: to.CoverArea = from.CoverArea; break;
        case stTransitionTime: to.TransitionTime = from.TransitionTime; break;
        case stMovementType: to.MovementType = from.MovementType; break;
        case stDrawBorders: to.DrawBorders = from.DrawBorders; break;
        case stTextLine1: to.TextLine1 = from.TextLine1; break;
        case stTextLine2: to.TextLine2 = from.TextLine2; break;
        case stKeepClearTop: to.KeepClearTop = from.KeepClearTop; break;
        case stKeepClearBottom: to.KeepClearBottom = from.KeepClearBottom; break;
        case stStartAfterIdle: to.StartAfterIdle = from.StartAfterIdle; break;
        case stBandDarkness: to.BandDarkness = from.BandDarkness; break;
        default: break;
    }
}

}  // namespace

void ResolveCfg(const TSourceValues& machinePolicy, const TSourceValues& userPolicy, const TSourceValues& own,
                const TSourceValues& recommendedForMachine, const TSourceValues& recommendedForUser, TCfg& cfg,
                TCfgSources& sources) {
    // Highest precedence first; the break below takes the first match, so this order is the
    // precedence.
    const struct {
        const TSourceValues& Values;
        TSettingSource Source;
    } order[] = {
        {machinePolicy, TSettingSource::MachinePolicy},
        {userPolicy, TSettingSource::UserPolicy},
        {own, TSettingSource::Own},
        {recommendedForMachine, TSettingSource::RecommendedForMachine},
        {recommendedForUser, TSettingSource::RecommendedForUser},
    };
    for (int setting = 0; setting < kSettingCount; ++setting) {
        // Reset before the search, so a setting that no source has reports Default even when
        // sources held an earlier result.
        sources.Of[setting] = TSettingSource::Default;
        for (const auto& source : order) {
            if (!source.Values.Has[setting]) continue;
            // For example, if user policy lacks TransitionTime but own and recommendedForMachine
            // both have it, own's value is copied and Of records Own.
            CopySetting(setting, source.Values.Values, cfg);
            sources.Of[setting] = source.Source;
            break;
        }
    }
}
