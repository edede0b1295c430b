/*
 * Checks how the script reader turns XML timeline text into a Script, and how that timeline then
 * plays through Script::update. The LoadedShow fixture loads kShow before each test and registers
 * two recorders that write into one shared log, so a test can read the exact order of calls in one
 * frame. The free tests cover several areas: how attribute texts are read, how out-of-range or
 * non-finite numbers are handled, the warnings for mistakes, failed documents leaving the script
 * untouched, documents appended in turn, reading from files, and load time for long splines.
 */
#include "nvn_system.h"
#include "scr_reader.h"
#include "scr_recorder.h"

#include "growth_timing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

using halcyra_test::Calls;
using halcyra_test::Recorder;
using norvane::script::Script;
using norvane::script::ScriptReader;

namespace {

// Passes the text's bytes and its length cast to int to the reader, and returns its success flag;
// error and warnings stay null unless the caller asks for them.
bool load(Script& script, const std::string& text, std::string* error = nullptr,
          std::vector<std::string>* warnings = nullptr) {
    return ScriptReader::loadScript(text.data(), int(text.size()), script, error, warnings);
}

// A timeline as a demo author writes it: an outer effect with triggers and tracks of every
// type, a child inside it, and a group without callback holding a child of its own.
const char* const kShow = R"(<?xml version="1.0"?>
<script>
  <!-- the outer effect -->
  <effect name="clear" start="1" end="11">
    <spline name="fade" type="linear"><key time="0" value="0"/><key time="4" value="2"/></spline>
    <effect name="flash" start="2" end="4">
      <trigger name="base" value="1"/>
    </effect>
    <trigger name="white" start="0.5"/>
    <trigger name="beat" value="b" start="1" repeat="4"/>
    <trigger name="which" value="2" start="3" delay="2"/>
    <spline name="step" type="square"><key time="2" value="7"/><key time="0" value="3"/></spline>
    <spline name="soft" type="smooth"><key time="0" value="0"/><key time="2" value="1"/><key time="6" value="0"/></spline>
  </effect>
  <effect start="20" end="30">
    <effect name="flash" start="1" end="2"><trigger name="base" value="2"/></effect>
  </effect>
</script>
)";

// Every test starts from a fresh Script holding kShow's two top-level entries, with callbacks
// bound by entry name.
class LoadedShow : public testing::Test {
protected:
    void SetUp() override {
        std::string error;
        // Stops the test, printing the reader's message, when kShow does not load, so the tests
        // below never run on a half-built timeline.
        ASSERT_TRUE(load(mScript, kShow, &error)) << error;
        // Binding is by name, so both entries named "flash" (the child of clear and the child of
        // the unnamed group) report to mFlash, and the unnamed group has no callback at all.
        mScript.registerCallback("clear", &mClear);
        mScript.registerCallback("flash", &mFlash);
    }

    // Clearing first means the returned list holds only the calls made during this one update, in
    // the order the script made them.
    Calls at(float t) {
        mLog.clear();
        mScript.update(t);
        return mLog;
    }

    Script mScript;
    Calls mLog;
    // Both recorders append to mLog, which is declared before them, and prefix each call with
    // their name, so the calls of parent and child interleave in one ordered list.
    Recorder mClear{"clear", &mLog};
    Recorder mFlash{"flash", &mLog};
};

} // namespace

// The script's length is the latest end of any top-level entry, here the group's 30; the outer
// effect has three triggers because "base" belongs to its child.
TEST_F(LoadedShow, BuildsTheEntriesItDescribes) {
    ASSERT_EQ(mScript.mEntries.size(), 2u);
    EXPECT_EQ(mScript.mLength, 30.0f);
    const auto& outer = *mScript.mEntries[0];
    EXPECT_TRUE(outer.mEnabled);
    ASSERT_EQ(outer.mTriggers.size(), 3u);
    EXPECT_EQ(outer.mTriggers[1]->mRepeat, 4);
    EXPECT_FLOAT_EQ(outer.mTriggers[1]->mDelay, 0.1f); // repeat without delay
    EXPECT_EQ(outer.mTriggers[2]->mRepeat, 1);         // delay without repeat is not read
    EXPECT_EQ(outer.mTriggers[2]->mDelay, 0.0f);
    ASSERT_EQ(outer.mTracks.size(), 3u);
    EXPECT_EQ(outer.mTracks[1]->mKeys[0].time, 0.0f); // keys given out of order end up sorted
    EXPECT_EQ(outer.mChildren.size(), 1u);
    EXPECT_TRUE(mScript.mEntries[1]->mName.empty());
}

// At t=2, clear (start 1, end 11) is at local time 1, after a step of 2 from time 0; 1/10 of its
// span gives 0.1, fade at 1 of 0→2 over 4 gives 0.5, and step holds key 0's 3 until time 2. At
// 2.25, beat's firings due at 1.1 and 1.2 both come in that frame, so they appear twice.
TEST_F(LoadedShow, FirstFrameStartsTriggersSetsValuesAndDraws) {
    EXPECT_EQ(at(2.0f), (Calls{"clear: start", "clear: trigger 1 white=", "clear: trigger 1 beat=b",
                               "clear: value 1 fade=0.5", "clear: value 1 step=3", "clear: value 1 soft=0.78125",
                               "clear: draw 1 2 0.1", "clear: postDraw 1 2 0.1"}));
    EXPECT_EQ(at(2.25f), (Calls{"clear: trigger 1.25 beat=b", "clear: trigger 1.25 beat=b", "clear: value 1.25 fade=0.625",
                                "clear: value 1.25 step=3", "clear: value 1.25 soft=0.895996",
                                "clear: draw 1.25 0.25 0.125", "clear: postDraw 1.25 0.25 0.125"}));
}

// Ten seconds at 64 frames per second: beat's firings at local 1.1, 1.2 and 1.3 show the local
// time of the first frame reaching each, e.g. 2.109375 − 1 = 1.10938. "which" fires once because a
// delay alone leaves repeat at 1.
TEST_F(LoadedShow, TriggersFireAtTheirTimesWithRepeatsAndNoMore) {
    // Frames 1/64 s apart: a firing comes in the first frame that reaches its due time.
    Calls fired;
    for (int frame = 0; frame <= 640; ++frame) {
        for (const auto& call : at(float(frame) / 64.0f)) {
            if (call.find("trigger") != std::string::npos) fired.push_back(call);
        }
    }
    EXPECT_EQ(fired, (Calls{"clear: trigger 0.5 white=", "clear: trigger 1 beat=b", "clear: trigger 1.10938 beat=b",
                            "clear: trigger 1.20312 beat=b", "clear: trigger 1.3125 beat=b", "flash: trigger 0 base=1",
                            "clear: trigger 3 which=2"}));
}

// The frame at 2.5 puts clear at local 1.5, before flash's start at 2, so the 3.5 frame starts
// flash: it logs 0.5 local, a step of 1, and 0.5/(4−2) = 0.25; its start and trigger come after
// clear's draw.
TEST_F(LoadedShow, ChildrenDrawBetweenTheirParentsDrawAndPostDraw) {
    at(2.5f);
    EXPECT_EQ(at(3.5f), (Calls{"clear: value 2.5 fade=1.25", "clear: value 2.5 step=7", "clear: value 2.5 soft=0.963867",
                               "clear: draw 2.5 1 0.25", "flash: start", "flash: trigger 0.5 base=1",
                               "flash: draw 0.5 1 0.25", "flash: postDraw 0.5 1 0.25", "clear: postDraw 2.5 1 0.25"}));
    EXPECT_EQ(at(3.75f), (Calls{"clear: value 2.75 fade=1.375", "clear: value 2.75 step=7", "clear: value 2.75 soft=0.960083",
                               "clear: draw 2.75 0.25 0.275", "flash: draw 0.75 0.25 0.375",
                               "flash: postDraw 0.75 0.25 0.375", "clear: postDraw 2.75 0.25 0.275"}));
}

// With the start and firing of flash spent in the 3.0 frame, the 3.5 frame logs only draws, each
// with a step of 0.5.
TEST_F(LoadedShow, ChildStartsOnlyOnceItsSpanIsReached) {
    at(2.5f);
    at(3.0f); // clear's local time 2: flash starts at its local 0
    EXPECT_EQ(at(3.5f), (Calls{"clear: value 2.5 fade=1.25", "clear: value 2.5 step=7", "clear: value 2.5 soft=0.963867",
                               "clear: draw 2.5 0.5 0.25", "flash: draw 0.5 0.5 0.25", "flash: postDraw 0.5 0.5 0.25", "clear: postDraw 2.5 0.5 0.25"}));
}

// The group plays even without a callback: at 21.5 it is at local 1.5 and flash is at 0.5 of its
// one-second span. At 22, flash reaches its end, and nothing is logged.
TEST_F(LoadedShow, GroupWithoutCallbackPlaysItsChild) {
    EXPECT_EQ(at(21.5f), (Calls{"flash: start", "flash: trigger 0.5 base=2", "flash: draw 0.5 21.5 0.5",
                                "flash: postDraw 0.5 21.5 0.5"}));
    EXPECT_TRUE(at(22.0f).empty());
}

// Going back from 8 to 3.5 restarts clear and refires every trigger due by local 2.5 (white, and
// all four beats), with a negative step of −4.5. The flash child is not started or fired again.
TEST_F(LoadedShow, BackwardsJumpReArmsTopLevelEntriesOnly) {
    at(3.5f);
    at(8.0f);
    EXPECT_EQ(at(3.5f), (Calls{"clear: start", "clear: trigger 2.5 white=", "clear: trigger 2.5 beat=b",
                               "clear: trigger 2.5 beat=b", "clear: trigger 2.5 beat=b", "clear: trigger 2.5 beat=b",
                               "clear: value 2.5 fade=1.25", "clear: value 2.5 step=7", "clear: value 2.5 soft=0.963867",
                               "clear: draw 2.5 -4.5 0.25", "flash: draw 0.5 -4.5 0.25", "flash: postDraw 0.5 -4.5 0.25",
                               "clear: postDraw 2.5 -4.5 0.25"}));
}

// A time below zero is dropped without moving mTime, and a time past the length makes update
// return false with no calls. Back inside, the 11 calls are: start, white, four beats, three
// values, draw and postDraw.
TEST_F(LoadedShow, TimeBeforeZeroAndPastTheEndIsIgnored) {
    at(2.0f);
    EXPECT_TRUE(at(-0.5f).empty());
    EXPECT_EQ(mScript.mTime, 2.0f);
    EXPECT_FALSE(mScript.update(30.5f));
    EXPECT_TRUE(mLog.empty());
    EXPECT_EQ(at(2.5f).size(), 11u); // back inside: reset, so start and every firing due by local 1.5
    EXPECT_EQ(mLog[0], "clear: start");
}

// Only the exact lowercase texts select square or smooth, and any other text reads as linear. Only
// "off" disables an entry; a repeat that is not a number reads as 0, and a trigger without a name
// gets an empty one.
TEST(ScriptReader, AttributeTextsSelectTypesAndStates) {
    Script script;
    ASSERT_TRUE(load(script, R"(<script>
        <effect name="a" state="on" end="1">
          <spline name="l1" type="LINEAR"><key time="0" value="1"/></spline>
          <spline name="l2"><key time="0" value="1"/></spline>
          <spline name="s" type="smooth"><key time="0" value="1"/></spline>
          <spline name="q" type="square"><key time="0" value="1"/></spline>
          <spline name="x" type="Smooth"><key time="0" value="1"/></spline>
        </effect>
        <effect name="b" state="off" end="1"/>
        <effect name="c" state="OFF" end="1"/>
        <effect name="d" end="1"><trigger name="t" repeat="letters" delay="1"/><trigger repeat="-3"/></effect>
      </script>)"));
    const auto& tracks = script.mEntries[0]->mTracks;
    EXPECT_EQ(tracks[0]->mType, 1);
    EXPECT_EQ(tracks[1]->mType, 1);
    EXPECT_EQ(tracks[2]->mType, 2);
    EXPECT_EQ(tracks[3]->mType, 0);
    EXPECT_EQ(tracks[4]->mType, 1);
    EXPECT_TRUE(script.mEntries[0]->mEnabled);
    EXPECT_FALSE(script.mEntries[1]->mEnabled);
    EXPECT_TRUE(script.mEntries[2]->mEnabled);
    EXPECT_EQ(script.mEntries[3]->mTriggers[0]->mRepeat, 0);
    EXPECT_EQ(script.mEntries[3]->mTriggers[0]->mName, "t");
    EXPECT_EQ(script.mEntries[3]->mTriggers[1]->mName, "");

    // Recorder d keeps its own unprefixed calls and hands them out through take(). Neither of d's
    // triggers fires, because repeats 0 and −3 are never positive.
    Recorder d("");
    script.registerCallback("d", &d);
    script.registerCallback("b", &d);
    script.update(0.5f);
    EXPECT_EQ(d.take(), (Calls{"start", "draw 0.5 0.5 0.5", "postDraw 0.5 0.5 0.5"})); // no firing, b is off
}

TEST(ScriptReader, NumbersOutOfRangeStayDefined) {
    Script script;
    std::vector<std::string> warnings;
    ASSERT_TRUE(load(script, R"(<script>
        <effect name="a" start="-3e38" end="3.4e38"><spline><key time="1e-50" value="-3e38"/></spline></effect>
        <effect name="b" end="1"><trigger repeat="99999999999999" delay="1"/><trigger repeat="-99999999999999"/></effect>
      </script>)", nullptr, &warnings));
    // A whole number is clamped to an int's range, and named so.
    EXPECT_EQ(warnings, (std::vector<std::string>{
                            "line 3: attribute 'repeat' of trigger is out of range: '99999999999999', read as "
                            "2147483647",
                            "line 3: attribute 'repeat' of trigger is out of range: '-99999999999999', read as "
                            "-2147483648",
                            "line 3: attribute 'repeat' of trigger is negative: '-99999999999999', the trigger never "
                            "fires",
                        }));
    const auto& a = *script.mEntries[0];
    // Key time 1e-50 underflows to 0 when read as a float, and it is kept without a warning.
    EXPECT_EQ(a.mStart, -3e38f); // finite values as read, however large
    EXPECT_EQ(script.mLength, 3.4e38f);
    EXPECT_EQ(a.mTracks[0]->mKeys[0].time, 0.0f);
    EXPECT_EQ(script.mEntries[1]->mTriggers[0]->mRepeat, 2147483647);
    // INT_MIN is written as −2147483647 − 1 because the literal 2147483648 does not fit an int.
    EXPECT_EQ(script.mEntries[1]->mTriggers[1]->mRepeat, -2147483647 - 1);
}

// A span or key that is not a finite number could never be reached or passed: a dump of it would
// never end. Every spelling the runtime reads as one is refused, naming the line and the attribute.
TEST(ScriptReader, TimesAndKeysThatAreNotFiniteAreRefused) {
    const std::pair<const char*, const char*> cases[] = {
        {R"(<effect name="a" end="inf"/>)",
         "line 2: attribute 'end' of effect is not a finite number: 'inf'"},
        {R"(<effect end="1e39"/>)",
         "line 2: attribute 'end' of effect is not a finite number: '1e39'"}, // beyond a float
        {R"(<effect end="1"><trigger start="NAN"/></effect>)",
         "line 2: attribute 'start' of trigger is not a finite number: 'NAN'"},
        {R"x(<effect end="1"><trigger repeat="2" delay="nan(1)"/></effect>)x",
         "line 2: attribute 'delay' of trigger is not a finite number: 'nan(1)'"},
        {"<effect end='1'><spline>\n<key time='0' value='1'/>\n<key time='nan'/></spline></effect>",
         "line 4: attribute 'time' of key is not a finite number: 'nan'"},
        {"<effect end='1'><spline>\n<key value='-1e999'/></spline></effect>",
         "line 3: attribute 'value' of key is not a finite number: '-1e999'"},
    };
    for (const auto& [effect, expected] : cases) {
        Script script;
        std::string error;
        EXPECT_FALSE(load(script, std::string("<script>\n") + effect + "</script>", &error)) << effect;
        EXPECT_EQ(error, expected);
        // A refused document adds no entry at all, not even the effects that were valid.
        EXPECT_TRUE(script.mEntries.empty());
    }
}

// What the reader does not understand is named once, with its line, and read as before.
TEST(ScriptReader, MistakesAreNamedAndReadAsBefore) {
    // Loading still succeeds, and the warnings come in document order. Comments need no warning,
    // and the spaces in " 1 " are accepted in silence. An unknown tag is skipped along with its
    // content, so the trigger "lost" inside effekt is never counted.
    Script script;
    std::vector<std::string> warnings;
    ASSERT_TRUE(load(script, R"(<script version="2">
  <effect name="planett" strat="1" end="ten">
    <effekt name="flash"><trigger name="lost"/></effekt>
    <triger name="beat"/>
    <trigger nmae="beat" start="0.5s" repeat="2.5" delay=" 1 "/>
    <spline name="alpha"><key time="0" value="1" tiem="2"/><!-- a comment --></spline>
  </effect>
  <effect name="flash" start="4" end="2">
    <spline name="beta" type="smoth"><key time="0" value="1"/></spline>
    <trigger name="a" repeat="-1"/>
    <trigger name="b" repeat="4" delay="-0.5"/>
    <trigger name="c" repeat="2" delay="0"/>
    <effect name="child" start="2"/>
  </effect>
  <efect/>
</script>)", nullptr, &warnings));
    EXPECT_EQ(warnings, (std::vector<std::string>{
                            "line 1: unknown attribute 'version' of script",
                            "line 2: unknown attribute 'strat' of effect",
                            "line 2: attribute 'end' of effect is not a number: 'ten', read as 0",
                            "line 2: attribute 'end' of effect is not after its start 0: 'ten', the entry never plays",
                            "line 3: unknown tag 'effekt' in effect",
                            "line 4: unknown tag 'triger' in effect",
                            "line 5: unknown attribute 'nmae' of trigger",
                            "line 5: attribute 'start' of trigger is not a number: '0.5s', read as 0.5",
                            "line 5: attribute 'repeat' of trigger is not a whole number: '2.5', read as 2",
                            "line 6: unknown attribute 'tiem' of key",
                            "line 8: attribute 'end' of effect is not after its start 4: '2', the entry never plays",
                            "line 9: attribute 'type' of spline is not square, linear or smooth: 'smoth', read as linear",
                            "line 10: attribute 'repeat' of trigger is negative: '-1', the trigger never fires",
                            "line 11: attribute 'delay' of trigger is negative: '-0.5'",
                            "line 11: attribute 'repeat' of trigger is 4 with no positive delay: every firing comes "
                            "in the same frame",
                            "line 12: attribute 'repeat' of trigger is 2 with no positive delay: every firing comes "
                            "in the same frame",
                            "line 13: attribute 'end' of effect is missing: the entry never plays",
                            "line 15: unknown tag 'efect' in script",
                        }));
    ASSERT_EQ(script.mEntries.size(), 2u);
    // Entry 1 is the flash from 4 to 2: its end stays 2 even though it comes before its start. The
    // negative repeat and delay are kept as written, and the missing delay defaults to 0.1.
    const auto& slips = *script.mEntries[1];
    EXPECT_EQ(slips.mEnd, 2.0f);
    EXPECT_EQ(slips.mTracks[0]->mType, 1);
    EXPECT_EQ(slips.mTracks[0]->mLine, 9);
    ASSERT_EQ(slips.mTriggers.size(), 3u);
    EXPECT_EQ(slips.mTriggers[0]->mRepeat, -1);
    EXPECT_EQ(slips.mTriggers[0]->mDelay, 0.1f);
    EXPECT_EQ(slips.mTriggers[1]->mDelay, -0.5f);
    EXPECT_EQ(slips.mTriggers[2]->mLine, 12);
    EXPECT_EQ(slips.mChildren[0]->mEnd, 0.0f);
    // Entry 0 ends at 0 because "ten" reads as 0. Its one trigger is the misspelt-attribute one,
    // with the number prefix of "0.5s" and the repeat 2.5 cut down to 2.
    const auto& entry = *script.mEntries[0];
    EXPECT_EQ(entry.mEnd, 0.0f);
    ASSERT_EQ(entry.mTriggers.size(), 1u);
    EXPECT_EQ(entry.mTriggers[0]->mStart, 0.5f);
    EXPECT_EQ(entry.mTriggers[0]->mRepeat, 2);
    EXPECT_EQ(entry.mTriggers[0]->mDelay, 1.0f);

    // The document used for playback must load without any warning. warnings[0] is streamed only
    // when the expectation fails, and then it exists.
    warnings.clear();
    Script show;
    ASSERT_TRUE(load(show, kShow, nullptr, &warnings));
    EXPECT_TRUE(warnings.empty()) << warnings[0];
}

// A document that fails leaves the earlier entries and length as they were. Here b is valid, but
// the keyless spline of the nested d rejects the whole text.
TEST(ScriptReader, FailedDocumentAppendsNothingAndSaysWhy) {
    Script script;
    ASSERT_TRUE(load(script, R"(<script><effect name="a" end="5"/></script>)"));
    std::string error;
    EXPECT_FALSE(load(script, R"(<demo><effect name="b" end="50"/></demo>)", &error));
    EXPECT_EQ(error, "the root tag is 'demo', a script needs 'script'");
    EXPECT_FALSE(load(script, R"(<script>
        <effect name="b" end="50"/>
        <effect name="c" start="3" end="60"><effect name="d"><spline name="alpha"/></effect></effect>
      </script>)",
                      &error));
    EXPECT_EQ(error, "the spline 'alpha' of the effect 'd' starting at 0 has no key");
    ASSERT_EQ(script.mEntries.size(), 1u);
    EXPECT_EQ(script.mLength, 5.0f);

    // Malformed XML (an unquoted attribute) and empty text throw norvane::Exception instead of
    // returning false. A null text or a negative length returns false.
    EXPECT_THROW(load(script, "<script><effect name='a' end=5.5/></script>"), norvane::Exception);
    EXPECT_THROW(load(script, ""), norvane::Exception);
    EXPECT_FALSE(ScriptReader::loadScript(nullptr, 4, script, &error));
    EXPECT_FALSE(ScriptReader::loadScript("<a/>", -1, script, &error));
    EXPECT_EQ(script.mEntries.size(), 1u);
}

// Entries are appended in document order, and the length becomes the largest end seen, 70, not the
// end of the last document.
TEST(ScriptReader, DocumentsLoadedInTurnFormOneTimeline) {
    Script script;
    ASSERT_TRUE(load(script, R"(<script><effect name="a" end="50"/></script>)"));
    ASSERT_TRUE(load(script, R"(<script><effect name="b" start="40" end="70"/><effect name="c" end="10"/></script>)"));
    ASSERT_EQ(script.mEntries.size(), 3u);
    EXPECT_EQ(script.mEntries[1]->mName, "b");
    EXPECT_EQ(script.mLength, 70.0f);
}

// mkstemp makes a unique file; the CRLF line endings must load the same as plain newlines.
TEST(ScriptReader, ReadsFiles) {
    char path[] = "/tmp/halcyra-script-XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    const std::string text = "<script>\r\n<effect name=\"a\" end=\"3\"/>\r\n</script>\r\n";
    ASSERT_EQ(write(fd, text.data(), text.size()), ssize_t(text.size()));
    close(fd);
    Script script;
    std::string error;
    EXPECT_TRUE(ScriptReader::loadScriptFile(path, script, &error)) << error;
    EXPECT_EQ(script.mLength, 3.0f);
    std::remove(path);
    // Once the file is removed, the error quotes the system's text for the failed open. A
    // directory also fails, and neither failure appends anything.
    EXPECT_FALSE(ScriptReader::loadScriptFile(path, script, &error));
    EXPECT_EQ(error, "cannot open the file: No such file or directory");
    EXPECT_FALSE(ScriptReader::loadScriptFile("/tmp", script, &error));
    EXPECT_EQ(script.mEntries.size(), 1u);
}

// A long generated curve loads in time that grows with its keys (each key does not recompute
// every tangent), and its keys land as adding them one by one places them, equal times included.
TEST(ScriptReader, LongSplinesLoadQuicklyInTheirPlaces) {
    // Builds one smooth spline with times 0..keys−1 and values that cycle 0..6, leaving the spline
    // closed but the effect and script open for the caller to finish.
    auto splineOf = [](int keys) {
        std::string text = R"(<script><effect name="a" end="9"><spline type="smooth">)";
        for (int k = 0; k < keys; ++k)
            text += "<key time=\"" + std::to_string(k) + "\" value=\"" + std::to_string(k % 7) + "\"/>";
        return text + "</spline>";
    };
    const std::string small = splineOf(10000) + "</effect></script>";
    std::string text = splineOf(100000) + R"(<spline type="smooth">)";
    // Seven keys with repeated and unsorted times; the same keys go through Spline::addKey one at
    // a time, giving the placement the reader must match.
    const float times[] = {3, 1, 3, 0, 1, 3, 2};
    norvane::script::Spline expected(norvane::script::Spline::Smooth, true);
    for (int k = 0; k < 7; ++k) {
        text += "<key time=\"" + std::to_string(times[k]) + "\" value=\"" + std::to_string(k) + "\"/>";
        expected.addKey({times[k], float(k), 0.0f, 0.0f});
    }
    text += "</spline></effect></script>";
    // Ten times the keys may not take a hundred times as long.
    const double smallSeconds = growthtest::fastestSeconds(5, [&] {
        Script script;
        ASSERT_TRUE(load(script, small));
    });
    // Each timed run loads into a new Script, since loading into the same one would append. The
    // last one is kept so its content can be checked after timing.
    std::unique_ptr<Script> loaded;
    const double seconds = growthtest::fastestSeconds(3, [&] {
        loaded = std::make_unique<Script>();
        ASSERT_TRUE(load(*loaded, text));
    });
    const Script& script = *loaded;
    EXPECT_LT(seconds, growthtest::kTenfoldInputLimit * smallSeconds) << smallSeconds << " s for 10,000 keys";

    const auto& tracks = script.mEntries[0]->mTracks;
    EXPECT_EQ(tracks[0]->mKeys.size(), 100000u);
    EXPECT_EQ(tracks[0]->mMax, 6.0f);
    // Key 50000 has value 50000 % 7 = 6, between 49999 % 7 = 5 and 50001 % 7 = 0, one time unit on
    // each side, so its tangent is (0 − 5)/2.
    EXPECT_EQ(tracks[0]->mKeys[50000].tanOut, -2.5f); // value 6 between 5 and 0
    ASSERT_EQ(tracks[1]->mKeys.size(), 7u);
    // Values and outgoing tangents are compared index by index, so keys with equal times must end
    // up in the same order that addKey gives them.
    for (int k = 0; k < 7; ++k) {
        EXPECT_EQ(tracks[1]->mKeys[k].value, expected.mKeys[k].value) << k;
        EXPECT_EQ(tracks[1]->mKeys[k].tanOut, expected.mKeys[k].tanOut) << k;
    }
}
