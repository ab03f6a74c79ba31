/*
 * Turns the labels of one run into RunSettings by their item numbers: groups "4" is item 2, giving
 * 2 + 2 = 4. Each label must be in its list, since ItemOf returns -1 otherwise.
 */
#include "setting_labels.h"

namespace vantiro {

RunSettings ToRunSettings(const SettingLabels& labels, int32_t roundLimit) {
    RunSettings settings;
    settings.GroupCount = static_cast<uint8_t>(2 + ItemOf(GroupLabels, labels.Groups));
    settings.MinorityDiscrimination = ItemOf(DiscriminationLabels, labels.Discrimination) == 1;
    settings.RoundLimit = roundLimit;
    const int search = ItemOf(SearchLabels, labels.Search);
    // "global" is item 3, so it also sets a distance of 9.
    settings.SearchDistance = search == 0 ? 3 : search == 1 ? 6 : 9;
    settings.GlobalSearch = search == 3;
    settings.DecayOption = ItemOf(DecayLabels, labels.Decay);
    settings.ImpactShape = ItemOf(ShapeLabels, labels.Shape);
    return settings;
}

}  // namespace vantiro
