#include "game/play/Game.h"

#include "common/Messages.h"
#include "common/Numbers.h"
#include "common/StageLoader.h"
#include "game/play/Config.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace qx {

namespace {

constexpr const char* kCaptionPlaying = "Quarrix";
constexpr const char* kCaptionPaused = "Quarrix[待機中]";
constexpr const char* kMessageTitle = "Quarrix";

// Velocity factors after a bar hit, by k = 0..10 (distance from the bar's centre).
constexpr std::array<double, 11> kBarXFactor{0.2, 0.4, 0.6, 0.8, 0.9, 1.0, 1.1, 1.2, 1.4, 1.6, 1.8};
constexpr std::array<double, 11> kBarYFactor{-1.8, -1.6, -1.4, -1.2, -1.1, -1.0,
                                             -0.9, -0.8, -0.6, -0.4, -0.2};

const SpriteDef kNoSprite{};

constexpr int kShortestFrameDelay = 3;  // ms: the smallest positive delay of the formula

// A draw of the generator in single precision. Rounding a value just below 1 to float can
// give 1.0f; the draw must stay in [0, 1), or the item choice would run past every weight.
float UniformFloat(double u)
{
    float f = static_cast<float>(u);
    return f < 1.0f ? f : std::nextafter(1.0f, 0.0f);
}

int32_t AddSaturated(int32_t a, int32_t b)
{
    int64_t s = static_cast<int64_t>(a) + b;
    if (s > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (s < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(s);
}

// KeyDir index of a direction key, 0 for any other key.
int DirectionOf(int16_t key)
{
    switch (key) {
        case vk::Up:
        case vk::Numpad0 + 8:
            return 1;
        case vk::Numpad0 + 9:
            return 2;
        case vk::Right:
        case vk::Numpad0 + 6:
            return 3;
        case vk::Numpad0 + 3:
            return 4;
        case vk::Down:
        case vk::Numpad0 + 2:
            return 5;
        case vk::Numpad0 + 1:
            return 6;
        case vk::Left:
        case vk::Numpad0 + 4:
            return 7;
        case vk::Numpad0 + 7:
            return 8;
        default:
            return 0;
    }
}

}  // namespace

Game::Game(World& world, Host& host, TextPainter& text, PictureReader& pictures)
    : w_(world), host_(host), text_(text), pictures_(pictures)
{
}

const SpriteDef& Game::BallType(int16_t kind) const
{
    if (kind < 0 || kind > kBallTypeMax) return kNoSprite;
    return w_.Model.BallTypes[kind];
}

const SpriteDef& Game::BarType() const
{
    int16_t t = w_.Vars.BarType;
    if (t < 0 || t > kBarTypeMax) return kNoSprite;
    return w_.Model.BarTypes[t];
}

const SpriteDef& Game::ItemType() const
{
    int16_t t = w_.Vars.ItemType;
    if (t < 0 || t > kItemTypeMax) return kNoSprite;
    return w_.Model.ItemTypes[t];
}

int16_t Game::LastScreen() const
{
    int16_t n = w_.Model.ScreenCount;
    if (n < 0) return 0;
    if (n > kScreenMax) return kScreenMax;
    return n;
}

int Game::FrameDelay() const
{
    // KEEP: the delay is computed in 16 bits, so a hand-edited Speed plays at the pace its
    // player knows; a negative result must not reach the sleep, and a huge one is held to
    // the 16-bit range.
    int32_t ms = (static_cast<int32_t>(w_.Set.Speed) + 10 - w_.Vars.SpeedLevel) * 3;
    // No pause at all would run the game as fast as the machine allows: zero or less (Speed
    // 0 at the top level, a negative Speed) takes the shortest delay the formula gives.
    if (ms <= 0) return kShortestFrameDelay;
    if (ms > std::numeric_limits<int16_t>::max()) return std::numeric_limits<int16_t>::max();
    return ms;
}

void Game::ShowMessageOnce(const std::string& text)
{
    if (messagesShown_.insert(text).second) host_.MessageBox(kMessageTitle, text);
}

void Game::SaveFailed(const std::string& error)
{
    if (saveFailureShown_) return;
    saveFailureShown_ = true;
    ShowMessageOnce(SettingsNotSavedText(error));
}

Locations FileLocations(const World& w) { return w.Loc ? *w.Loc : PortableLocations(w.AppFolder); }

void Game::StartUp()
{
    Settings& s = w_.Set;
    s.SaveEnabled = 0;
    const Locations loc = FileLocations(w_);
    if (w_.TestPlay) {
        // No start mark and no saving: nothing of this run reaches the settings file.
        LoadSpeedFrom(s, loc.IniFile());
        s.StageFile = w_.TestPlay->StageFile;
    } else {
        s.StartMark = kStartMark;
        // First run of an installed game: ~/.config/quarx is made here; if it cannot be, the
        // write below fails and the run goes on with the defaults.
        if (!loc.Portable) EnsureFolder(loc.ConfigFolder);
        LoadSettingsFrom(s, loc.IniFile(), loc.DefaultStageFile());
        std::string saveError;
        if (!SaveSettings(s, &saveError)) {
            // Told once the window is up; the run goes on with the values in memory.
            startUpMessages_.push_back(SettingsNotSavedText(saveError));
            saveFailureShown_ = true;
        }
        s.SaveEnabled = -1;
        if (!w_.PlayFile.empty()) {
            s.StageFile = w_.PlayFile;
            s.KeepStoredFile = true;
        }
    }
    std::string error;
    // The result is otherwise not examined: a missing or nameless file still opens the
    // window. Only a file the model cannot hold is worth telling the player about.
    if (LoadStageFile(w_.Model, s.StageFile, &error) == kStageRejected)
        startUpMessages_.push_back(error.empty()
                                       ? s.StageFile + std::string(Say(": not a usable stage file",
                                                                       ": 使用できないステージファイルです"))
                                       : error);
}

void Game::InitMainWindow()
{
    w_.Rng.Seed(w_.Seed);
    w_.Vars.GameState = AllCleared;
    if (!w_.Model.ImageFile.empty()) {
        LoadSheetPicture(
            w_.Model.ImageFile, w_.Surf.pic, pictures_,
            [this](const std::string& title, const std::string& text) { host_.MessageBox(title, text); });
    }
    w_.Surf.saveSCORE = w_.Surf.ScoreBord;
    w_.Surf.saveSCORE.TakeDrawn();  // hidden: never presented
    w_.DigitWidth = kDigitWidths;
}

void Game::Form_Load()
{
    InitMainWindow();
    std::vector<std::string> messages;
    messages.swap(startUpMessages_);
    for (const std::string& text : messages) ShowMessageOnce(text);
    AREA_Click();
}

void Game::AREA_Click()
{
    GameVars& v = w_.Vars;
    StageModel& m = w_.Model;
    if (host_.Closing()) return;  // a closing window starts nothing and grabs nothing
    switch (v.GameState) {
        case Title:
            if (ServeStage()) RunGameLoop();
            break;
        case Playing:
            ToggleMouseCapture();
            break;
        case Missed:
            ServeAgain();
            RunGameLoop();
            break;
        case GameOver:
        case AllCleared:
            v.GameState = Title;
            LoadPendingStageFile(
                w_, [this](const std::string&, const std::string& text) { ShowMessageOnce(text); });
            BuildBackground();
            ResetGame();
            BitBlt(w_.Surf.AREA, 0, 0, w_.Surf.svPic[0].Width(), w_.Surf.svPic[0].Height(), w_.Surf.svPic[0],
                   0, 0, Rop::SRCCOPY);
            ShowTitle();
            // The title is reached by the pointer as at start-up (CONFIG, leaving the window);
            // the click that starts the next game takes it again.
            host_.ClipCursor(nullptr);
            v.MouseCaptured = 0;
            host_.SetFieldPointer(false);
            host_.SetCaption(kCaptionPlaying);
            break;
        case ScreenCleared:
            v.GameState = Playing;
            // ShowStageClear leaves ScreenCleared only below LastScreen, so this stays <= 100.
            if (m.CurScreen < LastScreen()) m.CurScreen = static_cast<int16_t>(m.CurScreen + 1);
            BuildBackground();
            PrepareStage();
            RevealField();
            RunGameLoop();
            break;
        default:
            break;
    }
}

bool Game::ServeStage()
{
    GameVars& v = w_.Vars;
    StageModel& m = w_.Model;
    v.GameState = Playing;
    BuildBackground();
    ResetGame();
    if (w_.TestPlay) {
        // Straight to the stage under test; the stage selection is skipped.
        m.CurScreen = std::clamp<int16_t>(w_.TestPlay->Screen, 0, LastScreen());
        DrawScoreBoard();
    } else {
        LoadClearRecord(w_.Set, m.StageName);
    }
    if (!w_.TestPlay && w_.Set.ClearRecord > 0) {
        host_.ShowStageDialog();
        if (host_.Closing()) return false;
        if (!ValidScreen(m.CurScreen)) m.CurScreen = 0;  // the dialog keeps to 0..100, but check
    }
    PrepareStage();
    RevealField();
    v.MouseCaptured = 0;
    ToggleMouseCapture();
    return true;
}

void Game::ServeAgain()
{
    w_.Vars.GameState = Playing;
    ResetBallAndBar();
    RevealField();
}

void Game::ToggleMouseCapture()
{
    GameVars& v = w_.Vars;
    if (v.MouseCaptured == -1) {
        host_.ClipCursor(nullptr);
        v.MouseCaptured = 0;
        host_.SetFieldPointer(false);
        host_.SetCaption(kCaptionPaused);
        host_.Refresh(w_.Surf.AREA);
    } else if (v.MouseCaptured == 0) {
        host_.SetCaption(kCaptionPlaying);
        host_.SetCursorPos(CInt16(v.MouseX), CInt16(v.MouseY));  // KEEP: halves to even
        host_.ClipCursor(&kPointerClip);
        host_.SetFieldPointer(true);
        v.MouseCaptured = -1;
    }
}

void Game::Form_QueryUnload()
{
    w_.Vars.MouseCaptured = -1;
    ToggleMouseCapture();
}

void Game::Form_Deactivate()
{
    // A click during play pauses by releasing the capture; losing activation does the
    // same so the player is never trapped. Outside play it only releases the pointer.
    if (w_.Vars.MouseCaptured != 0) {
        w_.Vars.MouseCaptured = -1;
        ToggleMouseCapture();
    }
}

void Game::Form_KeyDown(int16_t keyCode, int16_t /*shift*/)
{
    int d = DirectionOf(keyCode);
    if (d != 0) {
        w_.Vars.KeyDir[d] = 1;
    } else if (keyCode == vk::Escape) {
        host_.Close();
    }
}

void Game::Form_Keyup(int16_t keyCode, int16_t /*shift*/)
{
    int d = DirectionOf(keyCode);
    if (d != 0) {
        w_.Vars.KeyDir[d] = 0;
    } else if (keyCode == vk::Space || keyCode == vk::Enter) {
        AREA_Click();
    }
}

void Game::AREA_MouseMove(int16_t /*button*/, int16_t /*shift*/, float x, float y)
{
    if (w_.Vars.MouseCaptured != 0 || w_.Vars.GameState == Title) {
        w_.Vars.MouseX = x;
        w_.Vars.MouseY = y;
    }
}

void Game::ScoreBord_MouseDown(int16_t /*button*/, int16_t /*shift*/, float x, float y)
{
    // Test-play keeps to its file: no other file and no speed can be stored from it.
    if (w_.TestPlay) return;
    const Rect& b = kConfigButton;
    if (x >= b.X && x <= b.X + b.W && y >= b.Y && y <= b.Y + b.H) host_.ShowConfigDialog();
}

void Game::RunGameLoop()
{
    GameVars& v = w_.Vars;
    SaveUnderSprites(drawWorld());
    while (v.GameState == Playing && !host_.Closing()) {
        if (v.MouseCaptured == 0) {
            host_.WaitEvents();  // paused: no frame work, no sleep, no CPU
            continue;
        }
        Tick();
        host_.Sleep(FrameDelay());
        if (v.BrokenCount == v.BlocksToBreak) ShowStageClear();
        // KEEP: a miss in the frame of the clear wins; the clear record is already updated.
        if (v.LastBall < 0) ShowMiss();
        if (host_.Closing()) break;
        host_.DoEvents();
    }
}

void Game::Tick()
{
    GameVars& v = w_.Vars;
    DrawWorld dw = drawWorld();
    RestoreUnderSprites(dw);
    int16_t last = v.LastBall;
    if (last > 8) last = 8;
    for (int16_t i = 0; i <= last; ++i) StepBall(i);
    if (v.ItemFalling != 0) MoveItem();
    KeyNudge();
    UpdateBarAndItem();
    RemoveLostBalls();
    SaveUnderSprites(dw);
    DrawSprites(dw);
    host_.Refresh(w_.Surf.AREA);
    v.AnimFrame = v.AnimFrame == 0 ? 1 : 0;
}

void Game::StepBall(int16_t i)
{
    if (i < 0 || i > 8) return;
    GameVars& v = w_.Vars;
    StageModel& m = w_.Model;
    Ball& ball = v.Balls[i];
    BallVelocity& vel = v.BallVel[i];
    if (ball.Kind < 0 || ball.Kind > kBallTypeMax) return;
    const SpriteDef& t = BallType(ball.Kind);
    const SpriteDef& b = BarType();

    // Trial position and its hit box (16-bit, halves to even).
    int16_t nx = CInt16(ball.X + vel.DX);  // KEEP: float sum rounded half to even
    int16_t ny = CInt16(ball.Y + vel.DY);
    int16_t L = CInt16(nx + IDiv(t.Width - t.HitWidth, 2));
    int16_t T = CInt16(ny + IDiv(t.Height - t.HitHeight, 2));
    int16_t R = CInt16(L + t.HitWidth);
    int16_t B = CInt16(T + t.HitHeight);

    if (L < kWallLeft || R > kWallRight) vel.DX = -vel.DX;
    if (T < kWallTop) vel.DY = -vel.DY;

    float barRight = v.BarX + static_cast<float>(b.HitWidth);
    float barBottom = v.BarY + static_cast<float>(b.HitHeight);
    if (v.BarX <= R && barRight >= L && v.BarY <= B && barBottom >= T && vel.DY > 0) {
        int16_t h = static_cast<int16_t>(IDiv(b.HitWidth, 2));
        int16_t c = CInt16(v.BarX + static_cast<float>(h));
        // KEEP: the reference point is the left edge of the ball's hit box.
        int16_t p = CInt16(nx + IDiv(t.Width, 2) - IDiv(t.HitWidth, 2));
        int16_t d = CInt16(c - p);
        int k = 10;  // a bar narrower than 2 pixels: every point is at its edge
        if (h > 0) {
            int a = std::min(std::abs(static_cast<int>(d)), static_cast<int>(h));
            k = static_cast<int>(std::floor(static_cast<double>(a) / h * 10));
            if (k < 0) k = 0;
            if (k > 10) k = 10;
        }
        int s = d <= 0 ? 1 : -1;
        vel.DX = static_cast<float>(s * kBarXFactor[k]);
        vel.DY = static_cast<float>(kBarYFactor[k]);
        vel.DX = vel.DX * 3;
        vel.DY = vel.DY * 3;
    }

    // KEEP: at most one block per ball and frame, the first in index order.
    int16_t count = m.BlockCount;
    if (count > kBlockMax) count = kBlockMax;
    int16_t hit = 0;
    for (int16_t j = 1; j <= count; ++j) {
        const BlockCell& cell = m.Blocks[j];
        if (cell.Type < 0 || !ValidBlockType(cell.Type)) continue;
        const SpriteDef& q = m.BlockTypes[cell.Type];
        if (cell.X > R || cell.X + static_cast<float>(q.HitWidth) < L || cell.Y > B ||
            cell.Y + static_cast<float>(q.HitHeight) < T)
            continue;
        hit = j;
        break;
    }

    if (hit > 0) {
        BlockCell& cell = m.Blocks[hit];
        const SpriteDef q = m.BlockTypes[cell.Type];
        int16_t cx = CInt16(ball.X);
        int16_t L0 = CInt16(cx + IDiv(t.Width - t.HitWidth, 2));
        int16_t R0 = CInt16(L0 + t.HitWidth);
        if (ball.Kind == kBallPiercing) {
            cell.Hits = 0;  // piercing: no bounce
        } else {
            if (cell.X <= R0 && cell.X + static_cast<float>(q.HitWidth) >= L0)
                vel.DY = -vel.DY;
            else
                vel.DX = -vel.DX;
            if (ball.Kind == kBallNormal)
                cell.Hits = CInt16(cell.Hits - 1);
            else
                cell.Hits = 0;
        }
        if (cell.Hits >= 1) {
            if (q.NextType() > 0 && ValidBlockType(q.NextType())) {
                // KEEP: the hit counter carries over; it is not reloaded from the new type.
                cell.Type = q.NextType();
                EraseBlock(m, w_.Surf.svPic[0], hit, w_.Surf.AREA);
                qx::DrawBlock(m, w_.Surf.pic, hit, w_.Surf.AREA);
            }
        } else {
            EraseBlock(m, w_.Surf.svPic[0], hit, w_.Surf.AREA);
            v.BrokenCount = AddSaturated(v.BrokenCount, 1);
            v.Score = AddSaturated(v.Score, q.Points());
            cell.Type = -1;
            if (v.BrokenCount % 5 == 0 && v.SpeedLevel < 10) ++v.SpeedLevel;
            if (v.ItemFalling == 0) DropItem(cx, ny);
        }
    }

    ball.X += vel.DX;
    ball.Y += vel.DY;
    if (ball.Y > static_cast<float>(w_.Surf.AREA.Height() - 2)) ball.Kind = kBallLost;
}

void Game::DropItem(int16_t cx, int16_t ny)
{
    GameVars& v = w_.Vars;
    const StageModel& m = w_.Model;
    // KEEP: the draw is single precision, so 0.8 compares as the float 0.8.
    float chance = UniformFloat(w_.Rng.Next());
    if (!(chance > 0.8f)) return;
    v.ItemX = cx;
    v.ItemY = ny;
    float u = UniformFloat(w_.Rng.Next());
    int16_t r = CInt16(std::floor(u * static_cast<float>(m.ItemWeightSum)));
    int16_t type = 8;
    int32_t sum = 0;
    for (int16_t i = 0; i <= 8; ++i) {
        sum += m.ItemTypes[i].Weight();
        if (r < sum) {
            type = i;
            break;
        }
    }
    v.ItemType = type;
    v.ItemFalling = -1;
    SaveUnderItem(drawWorld());
}

void Game::RemoveLostBalls()
{
    GameVars& v = w_.Vars;
    if (v.LastBall > kLastBallMax) v.LastBall = kLastBallMax;
    int16_t i = 0;
    while (i <= v.LastBall) {
        if (v.Balls[i].Kind < kBallNormal) {  // lost
            for (int16_t j = i; j <= v.LastBall; ++j) {
                v.Balls[j] = v.Balls[j + 1];
                v.BallVel[j] = v.BallVel[j + 1];
            }
            --v.LastBall;
        } else {
            ++i;
        }
    }
}

void Game::KeyNudge()
{
    const auto& k = w_.Vars.KeyDir;
    int16_t dx = 0;
    int16_t dy = 0;
    if (k[1] + k[2] + k[8] > 0) dy = -8;
    if (k[3] + k[2] + k[4] > 0) dx = 8;
    if (k[5] + k[4] + k[6] > 0) dy = static_cast<int16_t>(dy + 8);
    if (k[7] + k[6] + k[8] > 0) dx = static_cast<int16_t>(dx - 8);
    if (dx != 0 || dy != 0) {
        // MouseX/MouseY change only when the resulting pointer move arrives.
        host_.SetCursorPos(CInt16(w_.Vars.MouseX + dx), CInt16(w_.Vars.MouseY + dy));
    }
}

void Game::MoveItem()
{
    GameVars& v = w_.Vars;
    v.ItemY += 2;
    if (v.ItemY > static_cast<float>(w_.Surf.svPic[1].Height())) v.ItemFalling = 0;
}

void Game::UpdateBarAndItem()
{
    GameVars& v = w_.Vars;
    const SpriteDef& b = BarType();
    v.BarX = v.MouseX;
    v.BarY = v.MouseY;
    if (v.BarX > kWallRight - b.HitWidth) v.BarX = static_cast<float>(kWallRight - b.HitWidth);
    if (v.BarX < kWallLeft) v.BarX = kWallLeft;
    int h = w_.Surf.svPic[1].Height();
    if (v.BarY > h - b.HitHeight) v.BarY = static_cast<float>(h - b.HitHeight);
    if (v.BarY < kBarZoneTop) v.BarY = kBarZoneTop;

    if (v.ItemFalling != 0) {
        const SpriteDef& it = ItemType();
        bool missed = v.ItemX + static_cast<float>(it.HitWidth) < v.BarX ||
                      v.BarX + static_cast<float>(b.HitWidth) < v.ItemX ||
                      v.ItemY + static_cast<float>(it.HitHeight) < v.BarY ||
                      v.BarY + static_cast<float>(b.HitHeight) < v.ItemY;
        if (!missed) {
            v.ItemFalling = 0;
            ApplyItem(v.ItemType);
            v.Score = AddSaturated(v.Score, 100);
        }
    }
    DrawScoreBoard();
}

void Game::ApplyItem(int16_t itemType)
{
    GameVars& v = w_.Vars;
    int16_t last = std::min<int16_t>(v.LastBall, 8);
    switch (itemType) {
        case kItemStrongBall:
            for (int16_t i = 0; i <= last; ++i) {
                if (v.Balls[i].Kind == kBallNormal) {
                    v.Balls[i].Kind = kBallStrong;
                    break;
                }
            }
            break;
        case kItemPiercingBall:
            // KEEP: a lost ball not yet removed (Kind -1) qualifies too and becomes piercing.
            for (int16_t i = 0; i <= last; ++i) {
                if (v.Balls[i].Kind < kBallPiercing) {
                    v.Balls[i].Kind = kBallPiercing;
                    break;
                }
            }
            break;
        case kItemExtraBall:
            if (v.LastBall < kLastBallMax) {
                ++v.LastBall;
                int16_t n = v.LastBall;
                v.Balls[n] = Ball{v.Balls[0].X, v.Balls[0].Y, kBallNormal};
                v.BallVel[n] = BallVelocity{-v.BallVel[0].DX, v.BallVel[0].DY};
                SaveUnderBall(drawWorld(), n);
            }
            break;
        case kItemWiderBar:
            if (v.BarType < kBarTypeMax) {
                SaveUnderBar(drawWorld());
                ++v.BarType;
            }
            break;
        case kItemSlowDown:
            v.SpeedLevel = 0;
            break;
        case kItemExtraLife:
            v.Lives = CInt16(v.Lives + 1);
            break;
        case kItemNarrowerBar:
            if (v.BarType > 0) {
                SaveUnderBar(drawWorld());
                --v.BarType;
            }
            break;
        case kItemSpeedUp:
            v.SpeedLevel = 10;
            break;
        case kItemLoseBalls:
            v.SpeedLevel = 10;
            v.LastBall = -1;
            break;
        default:
            break;
    }
}

void Game::DrawScoreBoard()
{
    GameSurfaces& s = w_.Surf;
    const GameVars& v = w_.Vars;
    DrawScoreNumber(s.ScoreBord, s.saveSCORE, s.Number, w_.DigitWidth, v.Score, kRowScore);
    DrawScoreNumber(s.ScoreBord, s.saveSCORE, s.Number, w_.DigitWidth, v.HiScore, kRowHiScore);
    DrawScoreNumber(s.ScoreBord, s.saveSCORE, s.Number, w_.DigitWidth, v.Lives, kRowLives);
    DrawScoreNumber(s.ScoreBord, s.saveSCORE, s.Number, w_.DigitWidth, w_.Model.CurScreen + 1, kRowStage);
    host_.Refresh(s.ScoreBord);
}

void Game::ResetGame()
{
    GameVars& v = w_.Vars;
    v.Score = 0;
    v.HiScore = 0;  // KEEP: reset with each game and never raised; the board shows 0.
    v.Lives = 3;
    v.BrokenCount = 0;
    v.BlocksToBreak = 0;
    v.SpeedLevel = 0;
    w_.Model.CurScreen = 0;
    DrawScoreBoard();
}

void Game::PrepareStage()
{
    StageModel& m = w_.Model;
    ResetBallAndBar();
    if (!ValidScreen(m.CurScreen)) m.CurScreen = 0;
    std::string error;
    int16_t rc = LoadScreenBlocks(
        m, w_.Set.StageFile, [this](int16_t i) { qx::DrawBlock(w_.Model, w_.Surf.pic, i, w_.Surf.svPic[1]); },
        &error);
    stageRejected_ = rc == kStageRejected;
    if (stageRejected_) {
        // The stage plays as an empty one; the player hears about it once.
        m.BlockCount = 0;
        ShowMessageOnce(error.empty() ? w_.Set.StageFile + std::string(Say(": stage cannot be loaded",
                                                                           ": ステージを読み込めません"))
                                      : error);
    }
    w_.Vars.BrokenCount = 0;
    w_.Vars.BlocksToBreak = m.BlockCount;
}

void Game::ResetBallAndBar()
{
    GameVars& v = w_.Vars;
    v.LastBall = 0;
    v.Balls[0] = Ball{32, 360, 0};
    v.BallVel[0] = BallVelocity{1, -3};
    v.SpeedLevel = 0;
    v.ItemFalling = 0;
    v.BarX = 32;
    v.BarY = 416;
    v.BarType = 1;
}

void Game::BuildBackground()
{
    double r1 = w_.Rng.Next();
    double r2 = w_.Rng.Next();
    qx::BuildBackground(w_.Model, w_.Surf, r1, r2);
}

void Game::RevealField()
{
    qx::RevealField(w_.Surf.svPic[1], w_.Surf.AREA, [this] { host_.Refresh(w_.Surf.AREA); });
}

void Game::ShowTitle()
{
    DrawLines(text_, w_.Surf.AREA, TitleLines());
    host_.Refresh(w_.Surf.AREA);
}

void Game::ShowMiss()
{
    GameVars& v = w_.Vars;
    GameSurfaces& s = w_.Surf;
    v.Lives = CInt16(v.Lives - 1);
    DrawScoreNumber(s.ScoreBord, s.saveSCORE, s.Number, w_.DigitWidth, v.Lives, kRowLives);
    host_.Refresh(s.ScoreBord);
    if (v.Lives >= 1) {
        RestoreUnderSprites(drawWorld());
        // The field without sprites or message, for the reveal after the click.
        BitBlt(s.svPic[1], 0, 0, s.svPic[1].Width(), s.svPic[1].Height(), s.AREA, 0, 0, Rop::SRCCOPY);
        DrawLines(text_, s.AREA, MissLines());
        v.GameState = Missed;
    } else {
        DrawLines(text_, s.AREA, GameOverLines());
        v.GameState = GameOver;
    }
    host_.Refresh(s.AREA);
}

void Game::ShowStageClear()
{
    GameVars& v = w_.Vars;
    StageModel& m = w_.Model;
    // ">=" rather than "==": a stage past the list (a negative "Screen" Count, or a
    // record from another file of the same name) ends the set instead of running on.
    if (m.CurScreen >= LastScreen()) {
        DrawLines(text_, w_.Surf.AREA, AllClearLines());
        v.GameState = AllCleared;
    } else {
        DrawLines(text_, w_.Surf.AREA, StageClearLines());
        v.GameState = ScreenCleared;
    }
    host_.Refresh(w_.Surf.AREA);
    // An empty stage that stands in for a refused one was never played: no record for it.
    if (!w_.TestPlay && !stageRejected_ && m.CurScreen > w_.Set.ClearRecord) {
        w_.Set.ClearRecord = m.CurScreen;
        std::string error;
        if (!SaveClearRecord(w_.Set, m.StageName, &error)) SaveFailed(error);
    }
}

}  // namespace qx
