// The prepared-pictures policy over a job runner the test finishes by hand: what is drawn
// for a picture and when, when a prepared picture is taken and when it is dropped, which
// job goes first (header reads among them), how many pictures are held, cancels, and a
// runner that cannot run.
#include "media/PreparedPictures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

using media::DecodedPicture;
using media::Failure;
using media::FileStamp;
using media::PictureKey;

// Pixels that say which job made them.
struct FakePixels : media::HeldPicture {
    explicit FakePixels(std::uint64_t job) : job(job) {}
    std::uint64_t job;
};

// Runs nothing by itself: the test finishes the job in hand, as the worker would report it.
// It has one lane unless told two.
struct FakeJobs : media::PictureJobs {
    struct Job {
        std::uint64_t id;
        PictureKey key;
    };
    int lanes = 1;
    std::vector<PictureKey> started;  // every job handed in, in order
    std::optional<Job> current;       // lane 0's, waiting or running; an earlier one was replaced
    std::optional<Job> second;        // lane 1's
    int cancels = 0;
    bool canRun = true;
    std::map<std::string, FileStamp> files;  // path -> stamp; a path not listed is gone
    std::map<std::string, std::pair<int, int>> sizes;  // what a header read finds; else 40 x 30
    std::uint64_t lastId = 0;

    std::optional<Job>& Lane(int lane) { return lane == 0 ? current : second; }
    int Lanes() const override { return lanes; }
    std::uint64_t Start(const PictureKey& key, int lane = 0) override {
        EXPECT_LT(lane, lanes);
        if (!canRun || lane >= lanes) return 0;
        started.push_back(key);
        Lane(lane) = Job{++lastId, key};
        return lastId;
    }
    // A header read is a job whose key has no size.
    std::uint64_t StartHeader(const std::string& path, int lane = 0) override { return Start({path, 0, 0}, lane); }
    void Cancel(int lane) override {
        ++cancels;
        Lane(lane).reset();
    }
    void Cancel() override {
        ++cancels;
        current.reset();
        second.reset();
    }
    FileStamp Stamp(const std::string& path) override {
        auto it = files.find(path);
        return it == files.end() ? FileStamp{} : it->second;
    }

    // Reports lane's job as decoded in decodeMs (or failed for the reason given); its id.
    std::uint64_t Finish(media::PreparedPictures& pictures, Failure failure = Failure::None, double decodeMs = 12.5,
                         int lane = 0) {
        std::optional<Job>& in = Lane(lane);
        EXPECT_TRUE(in) << "no job to finish in lane " << lane;
        if (!in) return 0;
        const Job job = *in;
        in.reset();
        DecodedPicture picture{job.key, Stamp(job.key.path), nullptr, failure, decodeMs};
        if (job.key.width == 0) {
            const auto size = sizes.count(job.key.path) ? sizes[job.key.path] : std::make_pair(40, 30);
            picture.pictureWidth = size.first;
            picture.pictureHeight = size.second;
        } else if (failure == Failure::None) {
            picture.pixels = std::make_unique<FakePixels>(job.id);
        }
        pictures.Arrived(job.id, std::move(picture));
        return job.id;
    }
    // The path of lane's job, with "(size)" for a header read; "-" for none.
    std::string InHand(int lane = 0) {
        const std::optional<Job>& in = Lane(lane);
        if (!in) return "-";
        return in->key.path + (in->key.width == 0 ? " (size)" : "");
    }
};

class PreparedPicturesTest : public ::testing::Test {
protected:
    PreparedPicturesTest() {
        jobs_.files["a.jpg"] = {1000, 1};
        jobs_.files["b.jpg"] = {2000, 2};
        jobs_.files["c.jpg"] = {3000, 3};
    }
    // The job whose pixels are drawn for key, 0 for none.
    std::uint64_t Drawn(const PictureKey& key) const {
        const auto* p = static_cast<const FakePixels*>(pictures_.Picture(key));
        return p ? p->job : 0;
    }

    FakeJobs jobs_;
    int arrivals_ = 0, sized_ = 0;
    int readAhead_ = 0;
    media::PreparedPictures pictures_{jobs_, [this] { ++arrivals_; }, [this] { ++sized_; }, [this] { ++readAhead_; }};
    const PictureKey a_{"a.jpg", 20, 15}, b_{"b.jpg", 20, 15}, c_{"c.jpg", 20, 15};
};

TEST_F(PreparedPicturesTest, AShownPictureIsDrawnOnceItsDecodeHasArrived) {
    pictures_.Show(a_);
    EXPECT_EQ(jobs_.InHand(), "a.jpg");
    EXPECT_FALSE(pictures_.Settled(a_));
    EXPECT_EQ(Drawn(a_), 0u);  // nothing, never an older picture, while it decodes
    const std::uint64_t job = jobs_.Finish(pictures_);
    EXPECT_EQ(arrivals_, 1);
    EXPECT_TRUE(pictures_.Settled(a_));
    EXPECT_EQ(Drawn(a_), job);
    EXPECT_FALSE(pictures_.ShownWasPrepared());
    EXPECT_EQ(pictures_.ShownDecodeMs(), 12.5);
    // Another size of the same file, or another file, is not what is shown.
    EXPECT_EQ(Drawn({"a.jpg", 10, 7}), 0u);
    EXPECT_FALSE(pictures_.Settled(b_));

    // Shown again, the file unchanged: drawn at once, nothing decoded anew.
    pictures_.Show(a_);
    EXPECT_EQ(Drawn(a_), job);
    EXPECT_EQ(jobs_.started.size(), 1u);

    // A picture that cannot be decoded is settled, with its reason, and draws nothing.
    pictures_.Show(b_);
    jobs_.Finish(pictures_, Failure::Damaged);
    EXPECT_EQ(arrivals_, 2);
    EXPECT_TRUE(pictures_.Settled(b_));
    EXPECT_EQ(Drawn(b_), 0u);
    EXPECT_EQ(pictures_.ShownFailure(), Failure::Damaged);
    EXPECT_EQ(pictures_.PicturesHeld(), 0);
}

// Taken when path, size and last-write time are as they were when it was decoded; decoded
// again at its show when any of them changed since.
TEST_F(PreparedPicturesTest, APreparedPictureIsTakenOnlyWhileItsFileIsUnchanged) {
    struct Case {
        const char* what;
        FileStamp now;  // b.jpg's stamp at its show
        bool taken;
    };
    const Case cases[] = {
        {"unchanged", {2000, 2}, true},
        {"another size", {2001, 2}, false},
        {"written since", {2000, 9}, false},
        {"gone", {0, 0}, false},
    };
    for (const Case& c : cases) {
        FakeJobs jobs;
        jobs.files = jobs_.files;
        int arrivals = 0;
        media::PreparedPictures pictures(jobs, [&] { ++arrivals; });
        pictures.Show(a_);
        jobs.Finish(pictures);
        pictures.Prepare(b_);
        EXPECT_EQ(jobs.InHand(), "b.jpg") << c.what;
        jobs.Finish(pictures);
        EXPECT_TRUE(pictures.Prepared(b_)) << c.what;
        EXPECT_EQ(arrivals, 1) << c.what;  // a preparation raises no arrival

        jobs.files["b.jpg"] = c.now;
        pictures.Show(b_);
        EXPECT_EQ(pictures.Settled(b_), c.taken) << c.what;
        EXPECT_EQ(pictures.ShownWasPrepared(), c.taken) << c.what;
        EXPECT_FALSE(pictures.Prepared(b_)) << c.what;  // taken, or dropped
        EXPECT_EQ(jobs.InHand(), c.taken ? "-" : "b.jpg") << c.what;
        EXPECT_EQ(arrivals, 1) << c.what;  // taken at once, without an arrival
        EXPECT_EQ(pictures.Picture(a_), nullptr) << c.what;
    }

    // Prepared at another size than it is shown at: decoded again.
    pictures_.Prepare({"b.jpg", 40, 30});
    jobs_.Finish(pictures_);
    pictures_.Show(b_);
    EXPECT_FALSE(pictures_.Settled(b_));
    EXPECT_EQ(jobs_.InHand(), "b.jpg");

    // The shown picture's own file written since: shown again, it is decoded again.
    jobs_.Finish(pictures_);
    jobs_.files["b.jpg"] = {2000, 10};
    pictures_.Show(b_);
    EXPECT_FALSE(pictures_.Settled(b_));
    EXPECT_EQ(jobs_.InHand(), "b.jpg");
}

TEST_F(PreparedPicturesTest, TheShownPictureIsDecodedBeforeAnyPreparation) {
    // A preparation asked for while the show waits starts only when the shown one is there.
    pictures_.Show(a_);
    pictures_.Prepare(b_);
    EXPECT_EQ(jobs_.InHand(), "a.jpg");
    jobs_.Finish(pictures_);
    EXPECT_EQ(jobs_.InHand(), "b.jpg");

    // A preparation in hand when the show wants another picture gives way to it (the
    // runner cancels it) and starts again behind it.
    pictures_.Show(c_);
    EXPECT_EQ(jobs_.InHand(), "c.jpg");
    jobs_.Finish(pictures_);
    EXPECT_TRUE(pictures_.Settled(c_));
    EXPECT_EQ(jobs_.InHand(), "b.jpg");

    // Shown while it is being prepared: the job in hand becomes the show's, nothing starts
    // anew, and its arrival is the shown picture's.
    pictures_.Show(b_);
    EXPECT_EQ(jobs_.started.size(), 4u);
    const std::uint64_t job = jobs_.Finish(pictures_);
    EXPECT_EQ(Drawn(b_), job);
    EXPECT_FALSE(pictures_.ShownWasPrepared());  // the show waited for it

    // A newer preparation replaces an older one, held or in hand.
    pictures_.Prepare(a_);
    jobs_.Finish(pictures_);
    pictures_.Prepare(c_);
    EXPECT_FALSE(pictures_.Prepared(a_));
    jobs_.Finish(pictures_);
    EXPECT_TRUE(pictures_.Prepared(c_));
    EXPECT_EQ(pictures_.PicturesHeld(), 2);

    // A report of a job replaced since is not taken for the new one.
    pictures_.Show(a_);
    const std::uint64_t old = jobs_.lastId;
    pictures_.Show(b_);
    pictures_.Arrived(old, DecodedPicture{a_, jobs_.files["a.jpg"], std::make_unique<FakePixels>(old)});
    EXPECT_EQ(Drawn(a_), 0u);
    EXPECT_FALSE(pictures_.Settled(b_));
}

// Shown and next at most, whatever the show asks for in whatever order; a job in hand
// counts as one.
TEST_F(PreparedPicturesTest, HoldsAtMostTwoPictures) {
    const PictureKey keys[] = {a_, b_, c_, {"a.jpg", 40, 30}};
    int most = 0;
    auto count = [&] { most = std::max(most, pictures_.PicturesHeld()); };
    for (int round = 0; round < 16; ++round) {
        const PictureKey& shown = keys[round % 4];
        const PictureKey& next = keys[(round + 1 + round / 4) % 4];
        pictures_.Show(shown);
        count();
        pictures_.Prepare(next);
        count();
        while (jobs_.current) {
            jobs_.Finish(pictures_);
            count();
        }
        EXPECT_NE(Drawn(shown), 0u) << "round " << round;
        EXPECT_TRUE(shown == next || pictures_.Prepared(next)) << "round " << round;
    }
    EXPECT_EQ(most, 2);
    pictures_.Clear();
    EXPECT_EQ(pictures_.PicturesHeld(), 0);
}

TEST_F(PreparedPicturesTest, ClearingOrShowingNothingCancelsTheShownPicturesDecode) {
    // Showing nothing cancels the decode the show waits for; the preparation then goes ahead.
    pictures_.Show(a_);
    pictures_.Prepare(b_);
    pictures_.ShowNothing();
    EXPECT_EQ(jobs_.cancels, 1);
    EXPECT_EQ(jobs_.InHand(), "b.jpg");
    EXPECT_FALSE(pictures_.Settled(a_));
    // A preparation in hand is not the show's: showing nothing leaves it running.
    pictures_.ShowNothing();
    EXPECT_EQ(jobs_.cancels, 1);
    EXPECT_EQ(jobs_.InHand(), "b.jpg");
    jobs_.Finish(pictures_);
    EXPECT_TRUE(pictures_.Prepared(b_));
    EXPECT_EQ(arrivals_, 0);

    // Clearing lets go of everything and cancels what is in hand.
    pictures_.Show(b_);
    pictures_.Prepare(c_);
    EXPECT_EQ(jobs_.InHand(), "c.jpg");
    pictures_.Clear();
    EXPECT_EQ(jobs_.cancels, 2);
    EXPECT_EQ(pictures_.PicturesHeld(), 0);
    EXPECT_EQ(pictures_.Picture(b_), nullptr);
    EXPECT_FALSE(pictures_.Prepared(c_));
}

// The size the image waits for is read before anything else (a preparation in hand gives
// way to it), is known for the file as it was read, and its failure is remembered too.
TEST_F(PreparedPicturesTest, TheSizeTheImageWaitsForIsReadFirstOfAll) {
    pictures_.Show(a_);
    jobs_.Finish(pictures_);
    pictures_.Prepare(b_);
    EXPECT_EQ(jobs_.InHand(), "b.jpg");
    EXPECT_FALSE(pictures_.KnownSize("c.jpg"));
    pictures_.ReadSize("c.jpg");
    EXPECT_EQ(jobs_.InHand(), "c.jpg (size)");
    EXPECT_EQ(pictures_.Picture(a_), nullptr);  // nothing older is drawn meanwhile
    jobs_.sizes["c.jpg"] = {300, 200};
    jobs_.Finish(pictures_);
    EXPECT_EQ(sized_, 1);
    EXPECT_EQ(arrivals_, 1);  // a size is no picture
    ASSERT_TRUE(pictures_.KnownSize("c.jpg"));
    EXPECT_EQ(pictures_.KnownSize("c.jpg")->width, 300);
    EXPECT_EQ(pictures_.KnownSize("c.jpg")->readMs, 12.5);
    EXPECT_EQ(jobs_.InHand(), "b.jpg");  // the preparation goes on behind it
    EXPECT_EQ(pictures_.PicturesHeld(), 2);

    // Asked again while known: answered at once, nothing read anew.
    const std::size_t jobs = jobs_.started.size();
    pictures_.ReadSize("c.jpg");
    EXPECT_EQ(sized_, 2);
    EXPECT_EQ(jobs_.started.size(), jobs);
    // Its file written since: not known, read again.
    jobs_.files["c.jpg"] = {3000, 9};
    EXPECT_FALSE(pictures_.KnownSize("c.jpg"));

    // A header that says no picture is known as such; a header read the image no longer
    // waits for is cancelled.
    pictures_.ReadSize("notes.txt");
    jobs_.Finish(pictures_, Failure::NotAPicture);
    ASSERT_TRUE(pictures_.KnownSize("notes.txt"));
    EXPECT_EQ(pictures_.KnownSize("notes.txt")->failure, Failure::NotAPicture);
    pictures_.ReadSize("c.jpg");
    const int cancels = jobs_.cancels;
    pictures_.ShowNothing();
    EXPECT_EQ(jobs_.cancels, cancels + 1);
    EXPECT_EQ(jobs_.InHand(), "b.jpg");
}

// A picture prepared by its path: its header first, then its decode at the size the fit
// gives; its showing then takes both without reading anything again.
TEST_F(PreparedPicturesTest, APreparationByPathReadsItsSizeThenDecodesAtTheFittedSize) {
    const media::PreparedPictures::Fit half = [](PictureKey& key) { key.width /= 2, key.height /= 2; };
    pictures_.Show(a_);
    pictures_.Prepare("b.jpg", half);
    EXPECT_EQ(jobs_.InHand(), "a.jpg");  // after the shown picture
    jobs_.Finish(pictures_);
    EXPECT_EQ(jobs_.InHand(), "b.jpg (size)");
    jobs_.Finish(pictures_);
    EXPECT_EQ(sized_, 0);  // the image waits for no size
    ASSERT_TRUE(jobs_.current);
    EXPECT_EQ(jobs_.current->key, b_);  // 40 x 30 halved
    jobs_.Finish(pictures_);
    EXPECT_TRUE(pictures_.Prepared(b_));
    ASSERT_TRUE(pictures_.KnownSize("b.jpg"));
    pictures_.Show(b_);
    EXPECT_TRUE(pictures_.ShownWasPrepared());
    EXPECT_EQ(jobs_.started.size(), 3u);

    // The image asks for the size of the picture whose header is being read for its
    // preparation: the read in hand becomes the image's, and nothing starts anew.
    pictures_.Prepare("c.jpg", half);
    EXPECT_EQ(jobs_.InHand(), "c.jpg (size)");
    pictures_.ReadSize("c.jpg");
    EXPECT_EQ(jobs_.started.size(), 4u);
    jobs_.Finish(pictures_);
    EXPECT_EQ(sized_, 1);
    pictures_.Show(c_);
    EXPECT_EQ(jobs_.InHand(), "c.jpg");
    EXPECT_EQ(jobs_.started.size(), 5u);

    // A preparation whose header says it cannot be loaded decodes nothing.
    jobs_.Finish(pictures_);
    pictures_.Prepare("notes.txt", half);
    jobs_.Finish(pictures_, Failure::NotAPicture);
    EXPECT_EQ(jobs_.InHand(), "-");
    EXPECT_EQ(pictures_.KnownSize("notes.txt")->failure, Failure::NotAPicture);
}

// The size of the picture after the next one is read after the next one's and before
// the next one's decode; each of the two tells when it has come, the size waited for
// still going first of all.
TEST_F(PreparedPicturesTest, ASizeReadAheadComesAfterTheNextPicturesSizeAndBeforeItsDecode) {
    const media::PreparedPictures::Fit half = [](PictureKey& key) { key.width /= 2, key.height /= 2; };
    pictures_.ReadAhead("c.jpg");
    pictures_.Prepare("b.jpg", half);
    EXPECT_EQ(jobs_.InHand(), "b.jpg (size)");
    jobs_.Finish(pictures_);
    EXPECT_EQ(readAhead_, 1);
    EXPECT_EQ(jobs_.InHand(), "c.jpg (size)");
    pictures_.ReadSize("a.jpg");
    EXPECT_EQ(jobs_.InHand(), "a.jpg (size)");
    jobs_.Finish(pictures_);
    EXPECT_EQ(jobs_.InHand(), "c.jpg (size)");
    jobs_.sizes["c.jpg"] = {30, 60};
    jobs_.Finish(pictures_);
    EXPECT_EQ(readAhead_, 2);
    EXPECT_EQ(sized_, 1);
    ASSERT_TRUE(pictures_.KnownSize("c.jpg"));
    EXPECT_EQ(pictures_.KnownSize("c.jpg")->height, 60);
    EXPECT_TRUE(pictures_.KnownSize("a.jpg") && pictures_.KnownSize("b.jpg"));
    ASSERT_TRUE(jobs_.current);
    EXPECT_EQ(jobs_.current->key, b_);
    // Known already, or none asked for: nothing is read.
    jobs_.Finish(pictures_);
    pictures_.ReadAhead("c.jpg");
    pictures_.ReadAhead("");
    EXPECT_EQ(jobs_.InHand(), "-");
    EXPECT_EQ(readAhead_, 2);
}

// A list of two, one after the other: the picture shown before is kept while it is named
// to come, so that neither is decoded again, on one lane as on two.
TEST_F(PreparedPicturesTest, AListOfTwoKeepsThePictureShownBeforeForItsNextTurn) {
    const media::PreparedPictures::Fit half = [](PictureKey& key) { key.width /= 2, key.height /= 2; };
    const PictureKey keys[] = {a_, b_};  // 40 x 30 headers, halved
    for (int round = 0; round < 6; ++round) {
        const PictureKey& shown = keys[round % 2];
        const PictureKey& other = keys[1 - round % 2];
        // As the image does: the size first, then the picture, then the two to come.
        pictures_.ReadSize(shown.path);
        if (jobs_.current && jobs_.current->key.width == 0) jobs_.Finish(pictures_);
        pictures_.Show(shown);
        if (round > 0) {
            EXPECT_TRUE(pictures_.ShownWasPrepared()) << "round " << round;
        }
        pictures_.Prepare(other.path, half);
        pictures_.PrepareAfter(shown.path, half);
        while (jobs_.current) jobs_.Finish(pictures_);
        EXPECT_TRUE(pictures_.Prepared(other)) << "round " << round;
        EXPECT_LE(pictures_.PicturesHeld(), 2);
    }
    int decodes = 0;
    for (const PictureKey& k : jobs_.started) decodes += k.width != 0;
    EXPECT_EQ(decodes, 2);
}

// The show reads ahead once one of the last three decodes took more than three quarters
// of the interval, on a runner of two lanes; header reads do not count.
TEST(PreparedPicturesReadAhead, IsDecidedByTheLastDecodesTimesBesideTheInterval) {
    const struct {
        const char* what;
        std::vector<double> decodes;
        double interval;
        int lanes;
        bool ahead;
    } cases[] = {
        {"quick decodes", {300, 300, 300}, 700, 2, false},
        {"one longer than the interval", {300, 800}, 700, 2, true},
        {"one of more than three quarters of it", {530}, 700, 2, true},
        {"one of just under three quarters", {520}, 700, 2, false},
        {"the slow one no longer among the last three", {900, 300, 300, 300}, 700, 2, false},
        {"a slow one among the last three", {300, 900, 300, 300}, 700, 2, true},
        {"a runner of one lane", {900, 900}, 700, 1, false},
        {"no interval", {900}, 0, 2, false},
        {"nothing decoded yet", {}, 700, 2, false},
    };
    for (const auto& c : cases) {
        FakeJobs jobs;
        jobs.lanes = c.lanes;
        media::PreparedPictures pictures(jobs, nullptr);
        pictures.SetInterval(c.interval);
        for (std::size_t i = 0; i < c.decodes.size(); ++i) {
            pictures.ReadSize("p" + std::to_string(i) + ".jpg");
            jobs.Finish(pictures, Failure::None, 5000);  // a slow header read
            pictures.Show({"p" + std::to_string(i) + ".jpg", 20, 15});
            jobs.Finish(pictures, Failure::None, c.decodes[i]);
        }
        EXPECT_EQ(pictures.ReadsAhead(), c.ahead) << c.what;
    }
}

// Reading ahead, the picture after next is read and decoded in the second lane beside the
// next; the shown picture always goes first, taking the lane of the one after next when
// it must; a picture after next named no more is let go.
TEST_F(PreparedPicturesTest, ReadingAheadDecodesThePictureAfterNextBesideTheNext) {
    jobs_.lanes = 2;
    jobs_.files["d.jpg"] = {4000, 4};
    const media::PreparedPictures::Fit asRead = [](PictureKey&) {};  // 40 x 30, as the header says
    const PictureKey b{"b.jpg", 40, 30}, c{"c.jpg", 40, 30}, d{"d.jpg", 40, 30};
    auto inHand = [&] { return jobs_.InHand(0) + " | " + jobs_.InHand(1); };
    pictures_.SetInterval(700);
    // Quick decodes: one job at a time, nothing after next.
    pictures_.Show(a_);
    pictures_.Prepare("b.jpg", asRead);
    pictures_.PrepareAfter("c.jpg", asRead);
    EXPECT_EQ(inHand(), "a.jpg | -");
    jobs_.Finish(pictures_, Failure::None, 100);
    EXPECT_EQ(inHand(), "b.jpg (size) | -");
    jobs_.Finish(pictures_);
    EXPECT_FALSE(pictures_.ReadsAhead());
    EXPECT_EQ(inHand(), "b.jpg | -");
    // A slow one: the picture after next is prepared too.
    jobs_.Finish(pictures_, Failure::None, 900);
    EXPECT_TRUE(pictures_.ReadsAhead());
    EXPECT_TRUE(pictures_.Prepared(b));
    EXPECT_EQ(inHand(), "c.jpg (size) | -");
    jobs_.Finish(pictures_);
    EXPECT_EQ(inHand(), "c.jpg | -");
    // The next tick: b is taken, c goes on as the next, d is read and decoded beside it.
    pictures_.Show(b);
    EXPECT_TRUE(pictures_.ShownWasPrepared());
    pictures_.Prepare("c.jpg", asRead);
    pictures_.PrepareAfter("d.jpg", asRead);
    EXPECT_EQ(inHand(), "c.jpg | d.jpg (size)");
    jobs_.Finish(pictures_, Failure::None, 12.5, 1);
    EXPECT_EQ(inHand(), "c.jpg | d.jpg");
    EXPECT_EQ(pictures_.PicturesHeld(), 3);
    // A picture to show that nothing holds (a step back): it takes the lane of the one
    // after next, whose decode is cancelled; the next goes on.
    const int cancels = jobs_.cancels, arrivals = arrivals_;
    pictures_.Show(a_);
    EXPECT_EQ(inHand(), "c.jpg | a.jpg");
    EXPECT_EQ(jobs_.cancels, cancels + 1);
    jobs_.Finish(pictures_, Failure::None, 900, 1);
    EXPECT_EQ(arrivals_, arrivals + 1);
    EXPECT_EQ(inHand(), "c.jpg | d.jpg");
    jobs_.Finish(pictures_, Failure::None, 900, 1);
    jobs_.Finish(pictures_, Failure::None, 900, 0);
    EXPECT_TRUE(pictures_.Prepared(c));
    EXPECT_TRUE(pictures_.Prepared(d));
    EXPECT_EQ(pictures_.PicturesHeld(), 3);
    pictures_.PrepareAfter("", nullptr);
    EXPECT_FALSE(pictures_.Prepared(d));
    EXPECT_EQ(pictures_.PicturesHeld(), 2);
}

// Reading ahead with a size read ahead too (the picture after next also decides a pair):
// the two name one picture, whose header is read once, beside the next one's, and then
// decoded beside the next; each header tells that it has come.
TEST_F(PreparedPicturesTest, ASizeReadAheadAndThePictureAfterNextShareOneHeaderRead) {
    jobs_.lanes = 2;
    const media::PreparedPictures::Fit asRead = [](PictureKey&) {};
    auto inHand = [&] { return jobs_.InHand(0) + " | " + jobs_.InHand(1); };
    pictures_.SetInterval(700);
    pictures_.Show(a_);
    jobs_.Finish(pictures_, Failure::None, 900);
    ASSERT_TRUE(pictures_.ReadsAhead());
    pictures_.Prepare("b.jpg", asRead);
    pictures_.ReadAhead("c.jpg");
    pictures_.PrepareAfter("c.jpg", asRead);
    EXPECT_EQ(inHand(), "b.jpg (size) | c.jpg (size)");
    jobs_.Finish(pictures_, Failure::None, 1, 1);
    EXPECT_EQ(readAhead_, 1);
    EXPECT_EQ(inHand(), "b.jpg (size) | c.jpg");
    jobs_.Finish(pictures_);
    EXPECT_EQ(readAhead_, 2);
    EXPECT_EQ(inHand(), "b.jpg | c.jpg");
    int headersOfC = 0;
    for (const PictureKey& k : jobs_.started) headersOfC += k.path == "c.jpg" && k.width == 0;
    EXPECT_EQ(headersOfC, 1);
}

// However the show moves on, reading ahead holds the shown picture and two beyond it at
// most, runs at most two jobs at once, and has the next two ready at each tick when the
// jobs are done between ticks.
TEST_F(PreparedPicturesTest, ReadingAheadHoldsAtMostThreePicturesAndRunsAtMostTwoJobs) {
    jobs_.lanes = 2;
    jobs_.files["d.jpg"] = {4000, 4};
    const media::PreparedPictures::Fit asRead = [](PictureKey&) {};
    const std::string paths[] = {"a.jpg", "b.jpg", "c.jpg", "d.jpg"};
    auto key = [&](int i) { return PictureKey{paths[i % 4], 40, 30}; };
    pictures_.SetInterval(700);
    int most = 0, mostRunning = 0;
    auto count = [&] {
        most = std::max(most, pictures_.PicturesHeld());
        mostRunning = std::max(mostRunning, (jobs_.current ? 1 : 0) + (jobs_.second ? 1 : 0));
    };
    for (int round = 0; round < 16; ++round) {
        pictures_.Show(key(round));
        count();
        if (round > 1) {
            EXPECT_TRUE(pictures_.ShownWasPrepared()) << "round " << round;
        }
        pictures_.Prepare(paths[(round + 1) % 4], asRead);
        count();
        pictures_.PrepareAfter(paths[(round + 2) % 4], asRead);
        count();
        for (int lane = 0; jobs_.current || jobs_.second; lane = 1 - lane) {
            if (jobs_.Lane(lane)) jobs_.Finish(pictures_, Failure::None, 900, lane);
            count();
        }
        EXPECT_NE(Drawn(key(round)), 0u) << "round " << round;
        EXPECT_TRUE(pictures_.Prepared(key(round + 1))) << "round " << round;
        EXPECT_TRUE(pictures_.Prepared(key(round + 2))) << "round " << round;
    }
    EXPECT_EQ(most, 3);
    EXPECT_EQ(mostRunning, 2);
}

// A runner that cannot run anything (no thread, no window for its reports): a picture to
// show counts as one that cannot be loaded at once, and a preparation is simply not made.
TEST_F(PreparedPicturesTest, ARunnerThatCannotRunMakesTheShownPictureOneThatCannotBeLoaded) {
    jobs_.canRun = false;
    pictures_.Prepare(b_);
    EXPECT_FALSE(pictures_.Prepared(b_));
    pictures_.ReadSize("c.jpg");
    EXPECT_EQ(sized_, 1);
    ASSERT_TRUE(pictures_.KnownSize("c.jpg"));
    EXPECT_EQ(pictures_.KnownSize("c.jpg")->failure, Failure::CannotRead);
    pictures_.Show(a_);
    EXPECT_EQ(arrivals_, 1);
    EXPECT_TRUE(pictures_.Settled(a_));
    EXPECT_EQ(pictures_.Picture(a_), nullptr);
    EXPECT_EQ(pictures_.ShownFailure(), Failure::CannotRead);
    EXPECT_EQ(pictures_.PicturesHeld(), 0);
}

}  // namespace
