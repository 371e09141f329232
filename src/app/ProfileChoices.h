// The main window's choice lists as a model, with the behaviour behind them: choosing
// an output profile refills and preselects the lists, the two quality levels pick bit
// rates from the quality table, and the audio-only profiles grey out the video choices.
//
// The lists carry the window's control names. Six of them are shown to the user
// (output format, video quality, frame size, frame rate, audio quality, channels); the
// codec, bit-rate, sample-rate, letter-box and aspect lists are never shown but are read
// like the others: codecs and sample rate are what the profile preselects, the bit rates
// follow the quality levels, letter box and aspect come from the options dialog.
//
// Nothing here raises change events: the window calls the handler that matches what the
// user did, and the command line selects items by their exact text and then calls the
// same handlers.
#pragma once

#include <QString>

#include <string>
#include <string_view>

#include "ChoiceList.h"
#include "ProfileTable.h"

// The choices of the settings panel (and of the command line's flags) that a profile
// may be unable to carry out.
enum class TProfileControl {
    VideoQuality, FrameSize, FrameRate, VideoCodec, VideoBitrate, Aspect,            // the picture
    AudioQuality, AudioCodec, AudioBitrate, SampleRate, Channels, Volume,            // the sound
};

// The sentence a disabled control shows, in the user's language: "\"MKV - Copy All Streams\" does not use this
// choice: it copies the streams without re-encoding them."; empty when Why is.
std::string NotAppliedHint(const TheAVCodec &Profile, std::string_view Why);

// Why Profile cannot carry out a choice of Control, as the end of a sentence ("it copies
// the streams without re-encoding them"); empty when it can. Read from the profile's own
// choice step: a profile that offers no video codec writes sound only, so no picture
// choice does anything; one whose only codec for a side is "copy" decodes nothing of
// it, so nothing of that side can be changed. One answer for both front ends: the
// command line refuses such a flag with it, and a window can disable such a control
// with it as the tooltip.
std::string_view ChoiceNotApplied(const TheAVCodec &Profile, TProfileControl Control);

// A ChoiceNotApplied reason in the user's language (the reasons themselves stay English:
// presets and logs keep them).
QString ChoiceNotAppliedShown(std::string_view Why);

struct TProfileChoices {
    TChoiceList ComboOutputFormat;     // the 59 drop-down items: profiles (valued with their ids) and separators
    TChoiceList ComboVideoCodec;
    TChoiceList ComboVideoSize;
    TChoiceList ComboVideoBitrate;
    TChoiceList ComboVideoFramerate;
    TChoiceList ComboAudioCodec;
    TChoiceList ComboAudioBitrate;
    TChoiceList ComboSamplingRate;
    TChoiceList ComboAudioChannels;    // "Stereo", "Mono"; today's formats: "Original", ..., "5.1"
    TChoiceList ComboAspectRatio;      // "Original", "4:3 (Standard)", "16:9 (Wide Screen)"
    TChoiceList ComboLetterBox;        // "None", "LetterBox"
    TChoiceList ComboVideoQuality;     // "Highest" .. "Lowest"
    TChoiceList ComboAudioQuality;     // "Highest" .. "Lowest"

    // Extension of the selected profile ("MP4"); empty until a profile is applied.
    std::string OutputExtension;
    // Why the selected profile cannot change the volume; empty when it can.
    std::string VolumeNotApplied;
    // Drop-down index of the last accepted selection; a picked separator returns here.
    int LastFormatIndex = 0;

    // The start-up state: the output-format list filled with FirstRunProfileId selected
    // (stored settings replace it), the fixed lists filled (quality levels at "Normal", channels "Stereo", aspect "Original",
    // letter box "None"); the profile lists stay empty until ShowWindow.
    TProfileChoices();

    // What the window does when it is first shown, after the settings have restored the
    // format and quality selections: the format change, then the quality preset.
    void ShowWindow();

    // The selected profile: the row whose id the selected item of ComboOutputFormat
    // carries; nullptr when nothing or a separator is selected. Everything that acts on
    // "the selected profile" reads it here, never through the item's text, which is a
    // label only.
    const TheAVCodec *SelectedProfile() const;

    // The user picked an item of ComboOutputFormat. A separator puts the previous
    // selection back and returns false: nothing else changes. Otherwise the profile's
    // lists are refilled (when the item carries a profile), the selection is remembered,
    // the audio-only state is applied and true is returned; the window then writes
    // OutputExtension into every row's "Output" column and sets the drop-down's visible
    // row count from the "Drop Down Items" setting.
    bool ComboOutputFormatChange();

    // Selects Profile's drop-down item, by its id, and runs the change handler. False
    // (nothing changes) for a row the drop-down does not offer.
    bool SelectProfile(const TheAVCodec &Profile);

    // Selects the drop-down item with exactly this text and runs the change handler.
    // False when no item has this text (nothing changes) or when it is a separator. For
    // a text that names an item (what a user or a test typed); code that holds the row
    // selects it with SelectProfile.
    bool SelectOutputFormat(std::string_view DisplayName);

    // Refills the lists for Row's type id; a type id without a step changes nothing.
    void FillProfileChoices(const TheAVCodec &Row);

    // Disables every list whose choice the selected profile cannot carry out
    // (ChoiceNotApplied: the picture lists of an audio-only profile, every list of a copy
    // profile) with the reason in its NotApplied, and VolumeNotApplied likewise; enables
    // the others.
    void ApplyProfileLimits();

    // Selects the bit rates that the two quality levels stand for in the selected
    // profile's quality row (LevelValue): the item whose value is that bit rate or
    // constant-quality value; a wanted value that no item has leaves that list as it was.
    // Called by both quality lists' change handlers (each runs video and audio).
    void ApplyQualityPreset();
    void ComboVideoQualityChange() { ApplyQualityPreset(); }
    void ComboAudioQualityChange() { ApplyQualityPreset(); }

    // The quality lists' hints show the bit rate the level stands for, refreshed when
    // the mouse enters them.
    void ComboVideoQualityMouseEnter();
    void ComboAudioQualityMouseEnter();

    // A running batch disables every choice list; enabling them again re-applies the
    // profile's limits, so the video lists stay grey for an audio profile.
    void SetChoicesEnabled(bool Enabled);
};
