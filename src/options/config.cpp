/*
 * Keeps one lazily created option store with two copies of its words and pushes some settings out
 * to other subsystems. Loading fills committedWords first, then RevertAndApply copies them to
 * currentWords and calls the registered hooks for lighting, music and sound effects. SetOption
 * changes currentWords alone and calls no hook.
 */
#include "options/config.h"

#include <cstring>

namespace {

Config* g_config = nullptr;

ConfigApplyHooks& Hooks() {
    static ConfigApplyHooks hooks;
    return hooks;
}

}  // namespace

int OptionWordIndex(OptionId id) {
    switch (id >> 28) {
        case 0x0: return 0;
        case 0x1: return 1;
        case 0x2: return 2;
        case 0x4: return 3;
        case 0x8: return 4;
        default: return -1;
    }
}

Config* Config::GetInstance() {
    if (!g_config) g_config = new Config();
    return g_config;
}

void Config::DestroyInstance() {
    delete g_config;
    g_config = nullptr;
}

ConfigApplyHooks& Config::ApplyHooks() { return Hooks(); }

Config::Config() {
    GetDefaults(currentWords);
}

uint32_t Config::GetOption(OptionId id) const {
    const int word = OptionWordIndex(id);
    if (word < 0) return 0;
    // The field comes back in place without its word selector: with the defaults, 0x1000000F gives
    // 2, not 0x10000002.
    return id & currentWords[word] & 0x0FFFFFFFu;
}

void Config::SetOption(OptionId id, int on) {
    const int word = OptionWordIndex(id);
    if (word < 0) return;
    // Turning one choice on does not clear the others in its field: 0x4 set over 0x2 leaves 0x6,
    // so clear the whole field first.
    if (on)
        currentWords[word] |= id;
    else
        currentWords[word] &= ~id;
}

void Config::GetDefaults(uint32_t words[kOptionWordCount]) {
    std::memcpy(words, kDefaultOptionWords, sizeof(kDefaultOptionWords));
}

std::unique_ptr<uint32_t[]> Config::SaveBlock(size_t* size) const {
    auto block = std::make_unique<uint32_t[]>(kOptionWordCount);
    std::memcpy(block.get(), committedWords, sizeof(committedWords));
    if (size) *size = sizeof(committedWords);
    return block;
}

void Config::LoadSystemOptions(const uint32_t* words) {
    if (words)
        std::memcpy(committedWords, words, sizeof(committedWords));
    else
        GetDefaults(committedWords);
    RevertAndApply();
}

void Config::LoadUserOptions(const uint32_t words[kOptionWordCount]) {
    // The machine-wide bits come from committedWords, so the system options have to be loaded
    // before a user's.
    committedWords[0] = (words[0] & ~kMachineWideOptionMask) | (committedWords[0] & kMachineWideOptionMask);
    for (int i = 1; i < kOptionWordCount; ++i) committedWords[i] = words[i];
    RevertAndApply();
}

void Config::RevertAndApply() {
    std::memcpy(currentWords, committedWords, sizeof(currentWords));
    Apply();
}

void Config::OpenMenu() {
    menuState = 1;
    currentTab = 1;
    menuFade = 0;
    // Lets a later RevertAndApply bring back the settings as they were when the menu opened.
    std::memcpy(committedWords, currentWords, sizeof(committedWords));
}

void Config::SyncConfirmedFlag() {
    confirmedFlag = (currentWords[0] & kOptionShowAllHands) ? 1 : 0;
}

void Config::Apply() {
    const ConfigApplyHooks& hooks = Hooks();
    const uint32_t word0 = currentWords[0];

    const uint32_t lighting = word0 & kOptionLighting;
    // With none or several of the three bits set, the light mode stays as it was.
    if (lighting == kOptionLightingThree || lighting == kOptionLightingTwo || lighting == kOptionLightingOne) {
        if (hooks.setLightMode) hooks.setLightMode(lighting);
    }

    if (word0 & kOptionMusic) {
        if (hooks.enableMusic) hooks.enableMusic();
    } else {
        if (hooks.disableMusic) hooks.disableMusic();
    }

    if (hooks.setSoundEffectsEnabled) hooks.setSoundEffectsEnabled((word0 & kOptionSoundEffects) ? 1 : 0);
}
