// Helpers shared by the editor's direct tests: pictures of a dial, pixel
// tests, synthetic mouse events and audio played as a host plays it.
#pragma once

#include "shell/MainAudioProcessor.h"
#include "ui/MainAudioProcessorEditor.h"
#include "ui/BrantixLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <memory>

namespace uitest
{
// A dial drawn into a square picture over the column background.
struct DialPicture
{
    juce::Image image;
    double cx, cy, radius;
    float startAngle, endAngle;

    // The pixel at a fraction of the travel and a fraction of the radius.
    juce::Colour at (double travel, double radiusFraction) const
    {
        const double angle = startAngle + travel * (endAngle - startAngle);
        const double r = radiusFraction * radius;
        return image.getPixelAt ((int) std::lround (cx + r * std::sin (angle)),
                                 (int) std::lround (cy - r * std::cos (angle)));
    }
};

inline DialPicture drawDial (BrantixLookAndFeel& lookAndFeel, juce::Slider& slider, float sliderPos, int size = 400)
{
    juce::Image image (juce::Image::ARGB, size, size, true);
    {
        juce::Graphics g (image);
        g.fillAll (juce::Colour (0xff303030));
        const auto rotary = slider.getRotaryParameters();
        lookAndFeel.drawRotarySlider (g, 0, 0, size, size, sliderPos, rotary.startAngleRadians,
                                      rotary.endAngleRadians, slider);
    }
    const auto rotary = slider.getRotaryParameters();
    return { image, size / 2.0, size / 2.0 + 6.0, 0.4 * size, rotary.startAngleRadians, rotary.endAngleRadians };
}

inline int brightest (const juce::Colour& c)
{
    return std::max ({ (int) c.getRed(), (int) c.getGreen(), (int) c.getBlue() });
}

inline bool isGreyAround (const juce::Colour& c, int level, int tolerance)
{
    return std::abs (c.getRed() - level) <= tolerance && std::abs (c.getGreen() - level) <= tolerance
           && std::abs (c.getBlue() - level) <= tolerance;
}

inline juce::MouseEvent mouseEvent (juce::Component& target, juce::Point<float> position,
                                    juce::Point<float> downPosition, juce::ModifierKeys mods, int clicks = 1)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, mods,
                             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &target, &target, now,
                             downPosition, now, clicks, position != downPosition);
}

// A click on a toggle, as the framework performs it.
inline void click (juce::Button& button)
{
    button.setToggleState (! button.getToggleState(), juce::sendNotificationSync);
}

// Plays silence through a processor as a host does: 48 kHz in blocks of 512,
// with a transport that stands or plays from a chosen position.
struct HostRun : juce::AudioPlayHead
{
    static constexpr double rate = 48000.0;
    static constexpr int blockSize = 512;

    explicit HostRun (MainAudioProcessor& p) : processor (p)
    {
        processor.setRateAndBufferSizeDetails (rate, blockSize);
        processor.setPlayHead (this);
        processor.prepareToPlay (rate, blockSize);
    }
    ~HostRun() override { processor.setPlayHead (nullptr); }

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setIsPlaying (playing);
        info.setBpm (bpm);
        info.setPpqPosition (ppq);
        info.setTimeSignature (TimeSignature {});
        return info;
    }

    void blocks (int count)
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        for (int b = 0; b < count; ++b)
        {
            buffer.clear();
            processor.processBlock (buffer, midi);
            if (playing)
                ppq += blockSize / rate * bpm / 60.0;
        }
    }

    // Plays until the glides toward the parameters have settled; true once
    // the engine rests (no update every frame).
    bool settle()
    {
        blocks ((int) (3.0 * rate / blockSize));
        return ! processor.getDisplay().busy;
    }

    MainAudioProcessor& processor;
    bool playing = false;
    double bpm = 120.0;
    double ppq = 0.0;
};
// The processor's editor, as a host opens it.
inline std::unique_ptr<MainAudioProcessorEditor> openEditor (MainAudioProcessor& processor)
{
    return std::unique_ptr<MainAudioProcessorEditor> (
        dynamic_cast<MainAudioProcessorEditor*> (processor.createEditor()));
}

inline float valueOf (juce::AudioProcessorParameter* p)
{
    return p->getValue();
}
} // namespace uitest
