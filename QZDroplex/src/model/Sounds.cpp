/*
 * Holds one player for each sound file and starts them from the beginning on request. The players
 * come from a replaceable factory, with a silent one wherever it yields none, so no slot is ever
 * null.
 */
#include "QZDroplex/Sounds.h"

#include <Platform/UserDefaults.h>

#include <mutex>

namespace QZDroplex {

namespace {

class SilentPlayer final : public SoundPlayer {
public:
    void stop() override { }
    void setCurrentTime(double) override { }
    bool play() override { return false; }
};

std::mutex factoryMutex;
SoundPlayerFactory sharedFactory;

}

Sounds::Sounds(const SoundPlayerFactory& factory, std::shared_ptr<Platform::UserDefaults> defaults)
    : defaults_(std::move(defaults))
{
    for (std::size_t index = 0; index < fileNames.size(); ++index) {
        if (factory)
            players_[index] = factory(fileNames[index], volume);
        if (!players_[index])
            players_[index] = std::make_unique<SilentPlayer>();
    }
}

std::shared_ptr<Sounds> Sounds::shared()
{
    // The factory is read once, on the first call; one set later has no effect on this instance.
    static std::shared_ptr<Sounds> sounds = [] {
        std::lock_guard lock(factoryMutex);
        return std::make_shared<Sounds>(sharedFactory);
    }();
    return sounds;
}

void Sounds::setSharedPlayerFactory(SoundPlayerFactory factory)
{
    std::lock_guard lock(factoryMutex);
    sharedFactory = std::move(factory);
}

void Sounds::playSound(SoundPlayer& player)
{
    auto defaults = defaults_ ? defaults_ : Platform::UserDefaults::standard();
    auto setting = defaults->object("DroplexPlaySounds");
    // Only a stored boolean false mutes the sound; a missing setting or one of another type lets
    // it play.
    if (setting && setting->is_boolean() && !setting->get<bool>())
        return;
    restart(player);
}

void Sounds::playNote(int note)
{
    if (note >= 1 && note <= 5)
        restart(notePlayer(note));
}

void Sounds::restart(SoundPlayer& player)
{
    // Stopping and rewinding first makes a sound that is still running start over.
    player.stop();
    player.setCurrentTime(0);
    (void)player.play(); // a sound that cannot start leaves the game silent, nothing more
}

}
