// The kept game <-> its file: one entry holding one object, read strictly (any doubt and it is not
// offered), written through the store's atomic save.
#include "platform/services/Services.h"
#include "platform/store/Store.h"
#include "save/GameSave.h"

namespace save {

namespace {

// Bumped when the layout changes in a way an older build cannot read.
constexpr int32_t kKeptGameVersion = 1;

// The files service where the back end keeps files its own way (the phone's storage), else POSIX.
store::FileSystem& fileSystem() {
    store::FileSystem* fs = svc::files();
    return fs ? *fs : store::posixFileSystem();
}

store::Store openKept() {
    // The path is worked out again on each call, so it follows the data folder.
    return store::Store(keptGamePath(), fileSystem());
}

void writeColour(store::Writer& w, Color32 c) {
    // Channel order is r, g, b, a, the order in which read() takes them back.
    w.colour({c.r, c.g, c.b, c.a});
}

// Walks the members of the object the reader stands at; `member` reads the value of each name it knows
// and returns false for the others, which are skipped.
template <class F> store::Status readObject(store::Reader& r, F&& member) {
    // Members are matched by name, so their order in the file is free. A missing one raises no
    // error here: its field keeps the value it had.
    STORE_TRY(r.beginObject());
    std::string name;
    for (;;) {
        auto more = r.nextMember(&name);
        if (!more.ok()) return more.error();
        if (!more.value()) return {};
        // When `member` returns true it must have consumed the value, or the next nextMember would
        // start in the middle of it.
        auto known = member(name);
        if (!known.ok()) return known.error();
        // An unknown member's value still has to be passed over to reach the next name. This also
        // lets a file with extra members load.
        if (!known.value()) STORE_TRY(r.skipValue());
    }
}

template <class T, class F> store::Status readArray(store::Reader& r, std::vector<T>& out, F&& element) {
    // Elements are added to `out` without clearing it; the lists of a fresh KeptGame start the
    // load.
    STORE_TRY(r.beginArray());
    for (;;) {
        auto more = r.nextElement();
        if (!more.ok()) return more.error();
        if (!more.value()) return {};
        // Built anew for each element, so nothing carries over from the record before. It joins
        // `out` only once it has been read without error.
        T item;
        STORE_TRY(element(item));
        out.push_back(std::move(item));
    }
}

// A short array whose elements are read in turn by `parts`; exactly that many elements.
template <class... F> store::Status readTuple(store::Reader& r, F&&... parts) {
    // The parts run left to right, as the comma fold guarantees, so their order in the call is the
    // order of the elements in the file.
    STORE_TRY(r.beginArray());
    store::Status status;
    // Once one part has failed the rest return at once, which keeps the first error and leaves the
    // reader where it stopped.
    auto one = [&](auto& part) {
        if (!status.ok()) return;
        auto more = r.nextElement();
        if (!more.ok()) {
            status = more.error();
        } else if (!more.value()) {
            // ["A", 0] read with three parts ends here: the third nextElement finds the array
            // finished.
            status = store::fail(store::Code::Type, "an element is missing");
        } else if (auto v = part(); !v.ok()) {
            status = v.error();
        }
    };
    (one(parts), ...);
    if (!status.ok()) return status;
    // One more step past the last part, to meet the array's end. ["A", 0, 5, 9] read with three
    // parts still finds the 9 and is refused.
    auto more = r.nextElement();
    if (!more.ok()) return more.error();
    if (more.value()) return store::fail(store::Code::Type, "an element too many");
    return {};
}

// Turns a read value into the answer readObject expects. The true means "name known, value
// consumed", not the value itself: "over": false stores false in the field and returns true. On an
// error the field is left alone.
template <class T> store::Result<bool> into(store::Result<T> v, T& field) {
    if (!v.ok()) return v.error();
    field = std::move(v.value());
    return true;
}

// The names here and in read() must stay the same on both sides: a member renamed only here would
// be skipped on loading as unknown, and its field would keep its default.
void write(store::Writer& w, const KeptGame& g) {
    w.beginObject();
    w.member("version");
    w.int32(kKeptGameVersion);
    w.member("roster");
    w.beginArray();
    for (auto& name : g.roster)
        w.string(name);
    w.endArray();
    w.member("packs");
    w.beginArray();
    for (auto& p : g.packs) {
        w.beginObject();
        w.member("name");
        w.string(p.name);
        w.member("selected");
        w.boolean(p.selected);
        w.member("color");
        writeColour(w, p.color);
        w.endObject();
    }
    w.endArray();
    w.member("players");
    w.beginArray();
    for (auto& p : g.players) {
        w.beginObject();
        w.member("name");
        w.string(p.name);
        w.member("score");
        w.int32(p.score);
        w.member("times");
        w.int32(p.times);
        w.member("coop");
        w.boolean(p.coop);
        w.endObject();
    }
    w.endArray();
    w.member("pool");
    w.beginArray();
    // Runs are arrays without names, for example ["A", 10, 5] for pack, from and count. Position
    // alone tells the values apart, so this order must match the readTuple call in read().
    for (auto& r : g.pool) {
        w.beginArray();
        w.string(r.pack);
        w.int32(r.from);
        w.int32(r.count);
        w.endArray();
    }
    w.endArray();
    w.member("contents");
    w.beginArray();
    // By position again: pack, entries, digest.
    for (auto& c : g.contents) {
        w.beginArray();
        w.string(c.pack);
        w.int32(c.entries);
        w.string(c.digest);
        w.endArray();
    }
    w.endArray();
    // The plain integers, each beside its name in the file. A new one needs a line here and
    // another in read().
    const std::pair<const char*, int32_t> ints[] = {
        {"currentRound", g.currentRound},       {"maxRound", g.maxRound},
        {"numberWhoPlayed", g.numberWhoPlayed}, {"firstPlayer", g.firstPlayer},
        {"secondPlayer", g.secondPlayer},       {"currentIndex", g.currentIndex}};
    for (auto& [name, v] : ints) {
        w.member(name);
        w.int32(v);
    }
    w.member("coop");
    w.boolean(g.coop);
    w.member("currentlyInCoop");
    w.boolean(g.currentlyInCoop);
    w.member("currentPlayer");
    w.string(g.currentPlayer);
    w.member("prompt");
    w.string(g.prompt);
    w.member("over");
    w.boolean(g.over);
    w.endObject();
}

store::Status read(store::Reader& r, KeptGame& g) {
    // Starts at 0, which is not a valid format, so a file without "version" is refused below.
    int32_t version = 0;
    STORE_TRY(readObject(r, [&](const std::string& name) -> store::Result<bool> {
        if (name == "version") return into(r.readInt(), version);
        if (name == "roster") {
            // The same reader as for text lists in the save file; the error check comes first,
            // then true marks the member as consumed.
            STORE_TRY(readTextList(r, g.roster));
            return true;
        }
        if (name == "packs") {
            STORE_TRY(readArray(r, g.packs, [&](KeptGame::Pack& p) {
                return readObject(r, [&](const std::string& m) -> store::Result<bool> {
                    if (m == "name") return into(r.readString(), p.name);
                    if (m == "selected") return into(r.readBool(), p.selected);
                    if (m == "color") {
                        auto c = r.readColour();
                        if (!c.ok()) return c.error();
                        p.color = {c->r, c->g, c->b, c->a};
                        return true;
                    }
                    // Unknown members of a pack are skipped by the inner readObject, just as those
                    // of the game are by the outer one.
                    return false;
                });
            }));
            return true;
        }
        if (name == "players") {
            STORE_TRY(readArray(r, g.players, [&](KeptGame::Player& p) {
                return readObject(r, [&](const std::string& m) -> store::Result<bool> {
                    if (m == "name") return into(r.readString(), p.name);
                    if (m == "score") return into(r.readInt(), p.score);
                    if (m == "times") return into(r.readInt(), p.times);
                    if (m == "coop") return into(r.readBool(), p.coop);
                    return false;
                });
            }));
            return true;
        }
        if (name == "pool") {
            STORE_TRY(readArray(r, g.pool, [&](KeptGame::Run& run) -> store::Status {
                // Exactly three elements: unlike an object, a run with one missing or one extra
                // fails the whole load.
                return readTuple(
                    r, [&] { return into(r.readString(), run.pack); },
                    [&] { return into(r.readInt(), run.from); },
                    [&] { return into(r.readInt(), run.count); });
            }));
            return true;
        }
        if (name == "contents") {
            STORE_TRY(readArray(r, g.contents, [&](KeptGame::PackContent& c) -> store::Status {
                return readTuple(
                    r, [&] { return into(r.readString(), c.pack); },
                    [&] { return into(r.readInt(), c.entries); },
                    [&] { return into(r.readString(), c.digest); });
            }));
            return true;
        }
        if (name == "currentRound") return into(r.readInt(), g.currentRound);
        if (name == "maxRound") return into(r.readInt(), g.maxRound);
        if (name == "numberWhoPlayed") return into(r.readInt(), g.numberWhoPlayed);
        if (name == "firstPlayer") return into(r.readInt(), g.firstPlayer);
        if (name == "secondPlayer") return into(r.readInt(), g.secondPlayer);
        if (name == "currentIndex") return into(r.readInt(), g.currentIndex);
        if (name == "coop") return into(r.readBool(), g.coop);
        if (name == "currentlyInCoop") return into(r.readBool(), g.currentlyInCoop);
        if (name == "currentPlayer") return into(r.readString(), g.currentPlayer);
        if (name == "prompt") return into(r.readString(), g.prompt);
        if (name == "over") return into(r.readBool(), g.over);
        return false;
    }));
    // Checked after the walk because "version" may stand anywhere in the object. A file of format
    // 2 that parses is refused here; one whose layout does not parse has already returned its own
    // error.
    if (version != kKeptGameVersion)
        return store::fail(store::Code::Type, "kept game of format " + std::to_string(version) +
                                                  ", this build reads " + std::to_string(kKeptGameVersion));
    // Comes last because it needs every field in place. Reading checks values one at a time; this
    // is where they are judged together.
    if (!g.consistent()) return store::fail(store::Code::Type, "the kept game does not hold together");
    return {};
}

} // namespace

std::string keptGamePath() {
    return svc::joinPath(svc::dataDir(), kKeptGameFileName);
}

store::Result<KeptGame> loadKeptGame() {
    // Local until everything has passed, so a caller gets a whole game or an error, never a
    // half-filled one.
    KeptGame game;
    STORE_TRY(openKept().load(kKeptGameKey, kKeptGameTag, [&](store::Reader& r) { return read(r, game); }));
    return game;
}

store::Status saveKeptGame(const KeptGame& game) {
    auto store = openKept();
    auto s = store.save(kKeptGameKey, kKeptGameTag, [&](store::Writer& w) -> store::Status {
        write(w, game);
        return {};
    });
    // Logged here and returned as well, so a caller may ignore the status without losing the
    // message.
    if (!s.ok())
        svc::log("save: could not keep the game in progress (" +
                 std::string(store::codeName(s.error().code)) + "): " + s.error().message);
    return s;
}

void removeKeptGame() {
    (void)fileSystem().remove(keptGamePath());
}

void setKeptGameAside() {
    // Taken once, so the rename and the removal act on the same file.
    const std::string path = keptGamePath();
    // After a successful rename the removal below finds nothing at the old path and its status is
    // ignored. If the rename fails, the removal deletes the file itself and no ".corrupt" copy is
    // made from it.
    if (auto s = fileSystem().rename(path, path + ".corrupt"); !s.ok())
        svc::log("save: could not set the kept game aside: " + s.error().message);
    // Gone from its place whatever the rename did: it is never offered again.
    (void)fileSystem().remove(path);
}

} // namespace save
