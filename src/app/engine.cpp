/*
 * Wires the runtime's subsystems together in a fixed order and writes the outputs asked for at the
 * end of a run. attachSubsystems registers the command groups, then sets up the data-file layer
 * with its disc checks, save files, graphics, text, sprites, display, sound and movie. Last, it
 * routes graphics file loading through the runtime's loader. finishRun takes the picture the
 * display shows and the graphics frames and writes them as PNG files.
 */
#include "app/engine.h"

#include "display/display_state.h"
#include "files/environment.h"
#include "files/files_state.h"
#include "gfx/frame/frame_image.h"
#include "gfx/gfx_state.h"
#include "movie/movie_state.h"
#include "picture/png_file.h"
#include "sound/sound_state.h"
#include "sprite/sprite_state.h"
#include "text/text_state.h"
#include "vm/builtins.h"
#include "vm/data_files.h"
#include "vm/statements.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace zelk::app {

void attachSubsystems(Runtime& rt, const EngineConfig& config) {
    registerStatements(rt.commands);
    registerBuiltinFunctions(rt.commands);
    registerSystemCommands(rt.commands);

    attachDataFiles(rt, config.baseFolder);
    resource::DataFiles& files = dataFiles(rt);
    files.setDiscMarker(config.discMarker);
    if (!config.discFolder.empty()) {
        files.addDiscFolderOption(config.discFolder);
        // An image or device that cannot be read is said once here; the game then finds
        // no disc, as without one.
        std::error_code ec;
        std::string error;
        // A path that is not a directory is tried as a disc image only so that a failure is
        // reported; the opened image is only tested, not kept here.
        if (!std::filesystem::is_directory(config.discFolder, ec) &&
            !resource::DiscImage::open(config.discFolder, error))
            std::fprintf(stderr, "zelk: --disc=%s: %s\n", config.discFolder.c_str(), error.c_str());
    }
    zelk::files::attachFiles(rt, config.saveFolder);

    gfx::attachGfx(rt);
    text::FontOptions fonts;
    fonts.preload = config.fonts;
    text::attachText(rt, std::move(fonts));
    sprite::attachSprites(rt);
    display::attachDisplay(rt);  // after the sprites: it takes over their screen-mode hooks
    display::displayState(rt).writeEnvironment = zelk::files::writeEnvironmentFile;
    sound::SoundOptions sound;
    sound.audioOut = config.audioOut;
    sound.soundFont = config.soundFont;
    sound::attachSound(rt, std::move(sound));
    movie::attachMovie(rt); // after the display and the sound it plays through
    // The lambda looks up rt.loadResource at each call, so a loader assigned later is the one
    // used; it holds rt by reference and must not outlive it.
    gfx::gfxState(rt).loadFile = [&rt](std::string_view name, std::vector<uint8_t>& bytes) {
        return rt.loadResource(name, bytes);
    };
}

namespace {

// The picture the window shows, for writing as PNG.
bool shownPicture(Runtime& rt, picture::Image& image) {
    std::vector<uint32_t> pixels;
    int w = 0, h = 0;
    if (!rt.platform.display || !rt.platform.display->shownPicture(pixels, w, h)) return false;
    // Fails on an empty or negative size, or when the image cannot be allocated.
    if (w <= 0 || h <= 0 || !picture::allocateImage(image, w, h, 32)) return false;
    // Copied row by row because the image's rows are reached through row32, while the source is
    // packed at w pixels per row: row 3 of a 320-wide picture starts at pixel 960.
    for (int y = 0; y < h; ++y)
        std::copy_n(pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(w), w, image.row32(y));
    return true;
}

} // namespace

void finishRun(Runtime& rt, const RunOptions& options) {
    std::string error;
    // Each outcome is reported on standard error, and a failed screenshot does not stop the frame
    // dump below.
    if (!options.screenshot.empty()) {
        picture::Image shown;
        if (!shownPicture(rt, shown))
            std::fprintf(stderr, "zelk: no screenshot: nothing was shown on the screen\n");
        else if (!picture::writePng(shown, options.screenshot, error))
            std::fprintf(stderr, "zelk: cannot write the screenshot: %s\n", error.c_str());
        else
            std::fprintf(stderr, "screenshot: %s\n", options.screenshot.c_str());
    }
    // rt.gfx is checked first because the frames live in the graphics state.
    if (!options.dumpFramesDir.empty() && rt.gfx) {
        std::error_code ec;
        // Errors are ignored here; a folder that cannot be made shows up as write failures below.
        std::filesystem::create_directories(options.dumpFramesDir, ec);
        auto& frames = gfx::gfxState(rt).frames;
        for (size_t i = 0; i < frames.size(); ++i) {
            // Null or non-drawable frames are skipped, so the file numbers keep the frame indices,
            // gaps included.
            if (!frames[i] || !frames[i]->drawable()) continue;
            char name[32];
            // Frame 7 becomes "/frame0007.png", appended to the folder; the separating slash is
            // supplied here.
            std::snprintf(name, sizeof name, "/frame%04zu.png", i);
            if (!picture::writePng(gfx::frameImage(*frames[i]), options.dumpFramesDir + name, error))
                std::fprintf(stderr, "zelk: cannot write frame %zu: %s\n", i, error.c_str());
        }
    }
}

} // namespace zelk::app
