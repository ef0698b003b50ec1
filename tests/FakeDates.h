// Dates for the native tests: a calendar whose day the test sets, a long date of a fixed
// form, and a date reader whose work waits in the test's hand: the index it was asked to
// read (from the settings storage) and the jobs it was given are answered when the test
// says, from a table of what each file holds.
#pragma once

#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "display/DateServices.h"
#include "settings/DateIndex.h"
#include "settings/Settings.h"

inline media::PhotoDate TakenOn(int year, int month, int day, int hour = 12, int minute = 0) {
    media::PhotoDate d;
    d.year = year, d.month = month, d.day = day, d.hour = hour, d.minute = minute;
    return d;
}

struct FakeDates : display::DateServices {
    explicit FakeDates(settings::SettingsStorage& s) : storage(s) {}

    // What a file holds, as the reader would find it.
    struct File {
        std::uint64_t size = 100, writeTime = 1;
        std::optional<media::PhotoDate> date;
        bool cloud = false;  // its data is not on the machine
    };

    struct Reader : display::DateReader {
        explicit Reader(FakeDates& o) : owner(o) {}
        ~Reader() override { owner.reader = nullptr; }
        void LoadIndex(const std::string& path) override { indexPath = path, indexWanted = true; }
        void Read(display::DateJob job, bool urgent) override {
            if (urgent)
                jobs.emplace_front(std::move(job), true);
            else
                jobs.emplace_back(std::move(job), false);
        }
        std::size_t Pending() const override { return jobs.size(); }

        FakeDates& owner;
        std::string indexPath;
        bool indexWanted = false;
        std::deque<std::pair<display::DateJob, bool>> jobs;
    };

    std::unique_ptr<display::DateReader> CreateReader() override {
        auto made = std::make_unique<Reader>(*this);
        reader = made.get();
        ++readers;
        return made;
    }
    display::CalendarDay Today() override { return today; }
    std::string LongDate(const display::CalendarDay& d) override {
        static const char* const months[] = {"January", "February", "March",     "April",   "May",      "June",
                                             "July",    "August",   "September", "October", "November", "December"};
        return std::to_string(d.Day) + " " + months[(d.Month - 1) % 12] + " " + std::to_string(d.Year);
    }

    // Hands over the index the reader was asked for, read as the reader does. False when
    // none was asked for.
    bool GiveIndex() {
        if (!reader || !reader->indexWanted) return false;
        reader->indexWanted = false;
        reader->Indexed(settings::LoadDateIndex(storage, reader->indexPath));
        return true;
    }
    // Answers the next job, as the reader would; false when there is none.
    bool AnswerOne() {
        if (!reader || reader->jobs.empty()) return false;
        display::DateJob job = std::move(reader->jobs.front().first);
        reader->jobs.pop_front();
        display::DateReport report;
        report.Folder = job.Folder;
        for (const display::DateAsk& ask : job.Files) {
            display::DateFound found;
            found.Name = ask.Name;
            const auto it = disk.find(job.Folder + ask.Name);
            if (it == disk.end()) {
                found.What = display::DateFound::Outcome::Gone;
            } else {
                found.Size = it->second.size, found.WriteTime = it->second.writeTime;
                if (ask.Known && ask.Size == found.Size && ask.WriteTime == found.WriteTime) {
                    found.What = display::DateFound::Outcome::Unchanged;
                } else if (it->second.cloud) {
                    found.What = display::DateFound::Outcome::NotRead;
                } else {
                    found.Date = it->second.date;
                    read.push_back(job.Folder + ask.Name);
                }
            }
            report.Files.push_back(std::move(found));
        }
        std::vector<display::DateReport> reports;
        reports.push_back(std::move(report));
        reader->Reported(std::move(reports));
        return true;
    }
    // The index, then every job until none is left (those the answers lead to as well).
    void AnswerAll() {
        GiveIndex();
        while (AnswerOne()) {
        }
    }

    settings::SettingsStorage& storage;
    std::map<std::string, File> disk;  // path -> what the file holds
    display::CalendarDay today{2025, 6, 15};
    Reader* reader = nullptr;  // the reader of the show, while it lives
    int readers = 0;
    std::vector<std::string> read;  // the files whose dates were read, in order
};
