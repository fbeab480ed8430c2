/*
 * Draws the product's rotary dials and flat text buttons on top of the framework's V4 look. The
 * constructor points the framework's default sans-serif typeface at whatever resolvedTypefaceName
 * finds installed. drawRotarySlider turns the slider bounds into one Dial and paints it in layers,
 * from back to front: strong scale ticks, value arcs in the slider's registered colour bands,
 * faint ticks, the outer ring, the cap and the pointer. The bands are read from sliderColourStops
 * with operator[], which inserts an empty entry for an unregistered slider, so setSliderColours
 * must be called before that slider is first painted.
 */
#include "ui/BrantixLookAndFeel.h"

#include <algorithm>
#include <cmath>

namespace
{
// Casts toward zero, so a fraction of a small thickness can become 0, for example truncated (0.5 *
// 1.872) is 0.
int truncated (double v)
{
    return static_cast<int> (v);
}

// A radius of 0 is raised to 1; a negative offsetY casts the shadow upwards.
void drawShadow (juce::Graphics& g, const juce::Path& path, juce::uint32 argb, int radius, int offsetY)
{
    juce::DropShadow (juce::Colour (argb), std::max (1, radius), { 0, offsetY }).drawForPath (g, path);
}

// A circle as an ellipse in the square from (cx − radius, cy − radius) with side 2 × radius.
juce::Path disc (double cx, double cy, double radius)
{
    juce::Path p;
    p.addEllipse ((float) (cx - radius), (float) (cy - radius), (float) (2.0 * radius), (float) (2.0 * radius));
    return p;
}
} // namespace

BrantixLookAndFeel::BrantixLookAndFeel()
{
    setColour (juce::Slider::textBoxTextColourId, juce::Colour (0xffa0a0a0));

    // Text in default fonts is resolved by the framework's default look and
    // feel, whichever look a component uses. Changing the name drops the
    // framework's cached typefaces; setting the same name again is free.
    juce::LookAndFeel::getDefaultLookAndFeel().setDefaultSansSerifTypefaceName (resolvedTypefaceName());
}

BrantixLookAndFeel::~BrantixLookAndFeel() = default;

juce::String BrantixLookAndFeel::resolvedTypefaceName()
{
    // A name that no installed font carries would leave every glyph to the
    // framework's fallback, which on Linux has no family and draws nothing.
    const auto installed = juce::Font::findAllTypefaceNames();

    for (const auto* name : { typefaceName, standInTypefaceName })
        if (installed.contains (name))
            return name;

    return {};
}

void BrantixLookAndFeel::setSliderColours (const juce::Slider* slider, const ColourStops& stops)
{
    // try_emplace leaves an existing entry untouched, including the empty one left by an earlier
    // paint.
    sliderColourStops.try_emplace (slider, stops);
}

std::vector<float> BrantixLookAndFeel::scaleTickPositions (const juce::Slider& slider)
{
    const auto range = slider.getRange();
    // The interval as a fraction of the range: a 0..1 range with interval 0.1 gives ticks at 0,
    // 0.1, … 1.0.
    auto step = static_cast<float> (slider.getInterval() / (range.getEnd() - range.getStart()));

    // The negated test also catches NaN and infinity from an empty range, and a step of 0 from a
    // continuous slider; all of these fall back to ten divisions.
    if (! (step >= 0.019f && step <= 0.79f))
        step = 0.1f;

    std::vector<float> positions;
    // The bound is 1.01 and not 1 because repeated float addition can leave the last sum slightly
    // above 1, which would drop the end tick.
    for (float s = 0.0f; static_cast<double> (s) <= 1.01; s += step)
        positions.push_back (s);

    return positions;
}

void BrantixLookAndFeel::drawScaleTicks (juce::Graphics& g, const juce::Slider& slider, const Dial& dial, bool strong)
{
    // Strong ticks are 0.707 of the ring thickness wide and faint ticks 0.4.
    const double w = (strong ? 0.707 : 0.4) * dial.thickness;
    const double top = -(dial.radius - dial.thickness);

    for (const float s : scaleTickPositions (slider))
    {
        juce::Path tick;
        tick.addRectangle ((float) -w, (float) top, (float) w, dial.tickLength);
        // The tick is built pointing straight up from the origin, rotated to fraction s of the
        // travel, and only then moved to the dial centre.
        tick.applyTransform (juce::AffineTransform::rotation (dial.startAngle + s * (dial.endAngle - dial.startAngle))
                                 .translated ((float) dial.cx, (float) dial.cy));

        if (strong)
        {
            drawShadow (g, tick, 0x40ffffff, truncated (0.1 * dial.thickness), truncated (0.25 * dial.thickness));
            g.setColour (juce::Colour (0xff000000));
        }
        else
        {
            g.setColour (juce::Colour (0x50000000));
        }

        g.fillPath (tick);
    }
}

void BrantixLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider)
{
    // For a 117-pixel square knob, R = 46.8, t = 1.872 and tickLength = 4.68; the centre sits 6
    // pixels below the middle of the bounds.
    const double R = 0.4 * std::min (width, height);
    const double t = 0.04 * R;
    const Dial dial { x + width / 2.0, y + height / 2.0 + 6.0, R, t, (float) (0.1 * R), rotaryStartAngle,
                      rotaryEndAngle };
    const double travel = (double) rotaryEndAngle - (double) rotaryStartAngle;
    const double angle = rotaryStartAngle + sliderPos * travel;

    drawScaleTicks (g, slider, dial, true);

    // Value arcs: from the start to the value, in the colour of each band reached.
    const double arcRadius = R - 2.25 * t;
    double previous = rotaryStartAngle;

    // The map is ordered by end position. For resonanceArc at sliderPos 0.6, a green arc runs to
    // 0.5 of the travel, a yellow one from 0.5 to 0.6, and the loop then stops.
    for (const auto& [position, colour] : sliderColourStops[&slider])
    {
        // This also draws nothing at sliderPos 0, where the value angle equals the start angle.
        if (! (previous < angle))
            break;

        const double segmentEnd = std::min (rotaryStartAngle + position * travel, angle);
        juce::Path arc;
        arc.addCentredArc ((float) dial.cx, (float) dial.cy, (float) arcRadius, (float) arcRadius, 0.0f,
                           (float) previous, (float) segmentEnd, true);
        g.setColour (colour);
        g.strokePath (arc, juce::PathStrokeType (1.8f * dial.tickLength, juce::PathStrokeType::mitered,
                                                 juce::PathStrokeType::butt));
        previous = segmentEnd;
    }

    // Drawn after the arcs so that the faint ticks stay visible over the coloured bands.
    drawScaleTicks (g, slider, dial, false);

    // Outer ring and its shadow, cast upwards.
    const auto ring = disc (dial.cx, dial.cy, 1.02 * R);
    g.setColour (juce::Colour (0xff000000));
    g.strokePath (ring, juce::PathStrokeType ((float) (0.5 * t)));
    drawShadow (g, ring, 0x50000000, truncated (0.5 * t), -truncated (t));

    // The cap: its shadow, the bevel and the shaded top.
    const auto cap = disc (dial.cx, dial.cy, 0.8 * R);
    // The cap's shadow falls downwards by t, the opposite way to the ring's.
    drawShadow (g, cap, 0xff000000, truncated (t), truncated (t));

    // Bevel: a white copy shifted up and a black copy shifted down by one pixel; the gradient fill
    // below covers the middle, so only a thin light top edge and a dark bottom edge remain.
    g.setColour (juce::Colour (0xffffffff));
    g.fillPath (cap, juce::AffineTransform::translation (0.0f, -1.0f));
    g.setColour (juce::Colour (0xff000000));
    g.fillPath (cap, juce::AffineTransform::translation (0.0f, 1.0f));

    // A radial gradient whose light centre sits 0.6 R above the dial centre.
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xffa0a0a0), (float) dial.cx, (float) (dial.cy - 0.6 * R),
                                             juce::Colour (0xff707070), (float) dial.cx,
                                             (float) (dial.cy + R + 0.1), true));
    g.fillPath (cap);

    // The pointer, from 0.72 R to 0.32 R out from the centre.
    juce::Path pointer;
    pointer.addRectangle ((float) (-1.5 * t), (float) (-0.8 * R + 2.0 * t), (float) (3.0 * t), (float) (0.4 * R));
    // Rotates about the origin, where the pointer was built pointing up, then moves it to the dial
    // centre.
    pointer.applyTransform (juce::AffineTransform::rotation ((float) angle).translated ((float) dial.cx,
                                                                                        (float) dial.cy));
    drawShadow (g, pointer, 0xff000000, truncated (0.5 * t), truncated (t));
    g.setColour (juce::Colour (0xfff0f0f0));
    g.fillPath (pointer);
}

// A black copy offset right and down by up to two pixels acts as the shadow, and the grey face
// sits at the origin; pressing moves the face one pixel toward the shadow.
void BrantixLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&, bool,
                                               bool isDown)
{
    const int w = button.getWidth();
    const int h = button.getHeight();
    const int dx = std::min (w, 2);
    const int dy = std::min (h, 2);
    const int d = isDown ? 1 : 0;

    g.setColour (juce::Colour (0xff000000));
    g.fillRect (dx, dy, w - dx, h - dy);
    g.setColour (juce::Colour (0xff505050));
    g.fillRect (dx - 2 + d, dy - 2 + d, w - dx, h - dy);
}

juce::Font BrantixLookAndFeel::getTextButtonFont (juce::TextButton&, int)
{
    return juce::Font (buttonFontHeight);
}

void BrantixLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool isDown)
{
    const auto font = getTextButtonFont (button, button.getHeight());
    g.setFont (font);
    // Enabled text is grey and disabled text white.
    g.setColour (juce::Colour (button.isEnabled() ? 0xffa0a0a0 : 0xffffffff));

    const int w = button.getWidth();
    const int h = button.getHeight();
    // At most 4: a 28-pixel button gives roundToInt (8.4) = 8, so 4 is used.
    const int yIndent = std::min (4, juce::roundToInt (0.3 * h));
    const int cornerSize = std::min (w, h) / 2;
    const int fontHeight = juce::roundToInt (font.getHeight() * 0.6f);
    // An edge joined to a neighbour uses a quarter of the corner size instead of half; either
    // indent is capped at 0.6 of the font height.
    const int leftIndent = std::min (fontHeight, 2 + cornerSize / (button.isConnectedOnLeft() ? 4 : 2));
    const int rightIndent = std::min (fontHeight, 2 + cornerSize / (button.isConnectedOnRight() ? 4 : 2));
    const int textWidth = w - leftIndent - rightIndent;

    if (textWidth > 0)
    {
        // The text moves 1 pixel normally and 3 when pressed, following the face.
        const int o = isDown ? 3 : 1;
        g.drawFittedText (button.getButtonText(), leftIndent + o, yIndent + o, textWidth, h - 2 * yIndent - 4,
                          juce::Justification::centred, 2);
    }
}

juce::Font BrantixLookAndFeel::getLabelFont (juce::Label& label)
{
    // With the default button height of 18, labels get 14.4.
    return label.getFont().withHeight (0.8f * buttonFontHeight);
}
