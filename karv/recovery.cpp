#include "karv/recovery.h"

#include <QDir>
#include <QFileInfo>
#include <QList>
#include <QLocale>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include "coder/coder.h"
#include "karv/fileguard.h"
#include "karv/karvfile.h"
#include "karv/nativename.h"

namespace recovery {

namespace {

const QByteArray NoteMark = QByteArrayLiteral("ordolin recovery 1");
// A note is a few lines; anything larger is none.
constexpr qint64 MaxNoteBytes = 64 * 1024;
const QString KarvSuffix = QStringLiteral(".karv");
const QString NoteSuffix = QStringLiteral(".note");

QString hostName()
{
    char host[256] = {};
    if (::gethostname(host, sizeof host - 1) != 0)
        return {};
    return QString::fromLocal8Bit(host);
}

// Opens the folder `name` inside the open folder `at`, making it (mode 0700) when missing,
// without following a link; -1 when it is no folder of this user.
int openOwnFolder(int at, const QByteArray& name)
{
    if (::mkdirat(at, name.constData(), 0700) != 0 && errno != EEXIST)
        return -1;
    const int fd = ::openat(at, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || st.st_uid != ::geteuid()) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// The state folder itself, made with its missing parents as XDG asks (0700); an existing one
// is the user's own choice and is taken as it is, as long as it is this user's.
int openStateHome(const QString& path)
{
    const QByteArray native = nativename::encode(QDir::cleanPath(path));
    if (!native.startsWith('/'))
        return -1;
    int fd = ::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    bool made = false;
    for (const QByteArray& part : native.split('/')) {
        if (part.isEmpty() || fd < 0)
            continue;
        int next = -1;
        if (!made)
            next = ::openat(fd, part.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (next < 0) {
            // From the first missing part on, every folder is made here and entered as made.
            if (errno != ENOENT && !made) {
                ::close(fd);
                return -1;
            }
            made = true;
            next = openOwnFolder(fd, part);
        }
        ::close(fd);
        fd = next;
    }
    struct stat st {};
    if (fd >= 0 && (::fstat(fd, &st) != 0 || st.st_uid != ::geteuid())) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// A zombie, which still answers kill(), has ended (see fileguard::processEnded).
bool processAlive(qint64 pid) { return !fileguard::processEnded(pid); }

QByteArray encoded(const QString& text) { return text.toUtf8().toPercentEncoding(); }
QByteArray encodedPath(const QString& path) { return nativename::encode(path).toPercentEncoding(); }
QString decoded(const QByteArray& bytes) { return QString::fromUtf8(QByteArray::fromPercentEncoding(bytes)); }
QString decodedPath(const QByteArray& bytes)
{
    return nativename::decode(QByteArray::fromPercentEncoding(bytes));
}

// A regular file of at most `limit` bytes, read without following a link.
std::optional<QByteArray> readSmall(const QString& path, qint64 limit)
{
    const int fd = ::open(nativename::encode(path).constData(),
                          O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > limit) {
        ::close(fd);
        return std::nullopt;
    }
    QByteArray bytes(static_cast<qsizetype>(st.st_size), Qt::Uninitialized);
    qsizetype got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + got, static_cast<size_t>(bytes.size() - got));
        if (n <= 0)
            break;
        got += n;
    }
    ::close(fd);
    bytes.truncate(got);
    return bytes;
}

bool isRegular(const QString& path)
{
    struct stat st {};
    return ::lstat(nativename::encode(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

} // namespace

QString folderUnder(const QString& stateHome)
{
    const int home = openStateHome(stateHome);
    if (home < 0)
        return {};
    const int own = openOwnFolder(home, QByteArrayLiteral("ordolin"));
    ::close(home);
    if (own < 0)
        return {};
    const int kept = openOwnFolder(own, QByteArrayLiteral("recovery"));
    ::close(own);
    if (kept < 0)
        return {};
    // Nobody else may look at the work kept here.
    struct stat st {};
    const bool closed = ::fstat(kept, &st) == 0
                        && ((st.st_mode & 077) == 0 || ::fchmod(kept, 0700) == 0);
    ::close(kept);
    if (!closed)
        return {};
    return QDir::cleanPath(stateHome) + QStringLiteral("/ordolin/recovery");
}

QString folder()
{
    QString home = qEnvironmentVariable("XDG_STATE_HOME");
    // A relative value is to be ignored, as the XDG rules say.
    if (home.isEmpty() || !QDir::isAbsolutePath(home)) {
        const QString user = qEnvironmentVariable("HOME");
        if (user.isEmpty() || !QDir::isAbsolutePath(user))
            return {};
        home = user + QStringLiteral("/.local/state");
    }
    return folderUnder(home);
}

QByteArray noteBytes(const Note& note)
{
    QByteArray out = NoteMark + '\n';
    out += "karv " + encodedPath(note.karvFile) + '\n';
    out += "folder " + encodedPath(note.karvFolder) + '\n';
    if (note.known && note.known->identity.exists) {
        const fileguard::Identity& i = note.known->identity;
        out += "known " + encodedPath(note.known->path) + ' '
               + QByteArray::number(static_cast<qulonglong>(i.device)) + ' '
               + QByteArray::number(static_cast<qulonglong>(i.inode)) + ' '
               + QByteArray::number(i.size) + ' ' + QByteArray::number(i.modifiedNs) + '\n';
    }
    out += "when " + QByteArray::number(note.when.toMSecsSinceEpoch()) + '\n';
    out += "name " + encoded(note.name) + '\n';
    out += "editable " + QByteArray(note.editable ? "1" : "0") + '\n';
    out += "position " + QByteArray::number(note.position) + '\n';
    out += "host " + encoded(note.host) + '\n';
    out += "pid " + QByteArray::number(note.pid) + '\n';
    return out;
}

std::optional<Note> parseNote(const QByteArray& bytes)
{
    const QList<QByteArray> lines = bytes.split('\n');
    if (lines.isEmpty() || lines.front() != NoteMark)
        return std::nullopt;
    Note note;
    bool hasWhen = false;
    for (const QByteArray& line : lines.mid(1)) {
        const QList<QByteArray> f = line.split(' ');
        const QByteArray& key = f.front();
        if (f.size() == 2 && key == "karv")
            note.karvFile = decodedPath(f[1]);
        else if (f.size() == 2 && key == "folder")
            note.karvFolder = decodedPath(f[1]);
        else if (f.size() == 6 && key == "known") {
            fileguard::Known k;
            k.path = decodedPath(f[1]);
            k.identity.exists = true;
            k.identity.device = static_cast<dev_t>(f[2].toULongLong());
            k.identity.inode = static_cast<ino_t>(f[3].toULongLong());
            k.identity.size = f[4].toLongLong();
            k.identity.modifiedNs = f[5].toLongLong();
            note.known = k;
        } else if (f.size() == 2 && key == "when") {
            bool number = false;
            const qint64 ms = f[1].toLongLong(&number);
            hasWhen = number;
            note.when = QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
        } else if (f.size() == 2 && key == "name")
            note.name = decoded(f[1]);
        else if (f.size() == 2 && key == "editable")
            note.editable = f[1] == "1";
        else if (f.size() == 2 && key == "position")
            note.position = std::clamp(f[1].toInt(), 0, karv::MaxEntries);
        else if (f.size() == 2 && key == "host")
            note.host = decoded(f[1]);
        else if (f.size() == 2 && key == "pid")
            note.pid = f[1].toLongLong();
    }
    if (!hasWhen)
        return std::nullopt;
    return note;
}

QString freshName()
{
    static std::atomic<int> count{0};
    QString host = hostName();
    for (QChar& c : host)
        if (!c.isLetterOrNumber() && c != u'-')
            c = u'_';
    return QStringLiteral("%1-%2-%3-%4")
        .arg(host)
        .arg(::getpid())
        .arg(QDateTime::currentMSecsSinceEpoch())
        .arg(++count);
}

QString karvFileOf(const QString& folder, const QString& name)
{
    return folder + QLatin1Char('/') + name + KarvSuffix;
}

QString noteFileOf(const QString& folder, const QString& name)
{
    return folder + QLatin1Char('/') + name + NoteSuffix;
}

std::vector<Found> orphans(const QString& folder)
{
    std::vector<Found> found;
    if (folder.isEmpty())
        return found;
    const QString host = hostName();
    const QDir dir(folder);
    const QStringList notes = dir.entryList({QStringLiteral("*") + NoteSuffix},
                                            QDir::Files | QDir::NoSymLinks | QDir::Hidden);
    for (const QString& file : notes) {
        const QString name = file.chopped(NoteSuffix.size());
        const std::optional<QByteArray> bytes = readSmall(dir.filePath(file), MaxNoteBytes);
        if (!bytes)
            continue;
        const std::optional<Note> note = parseNote(*bytes);
        const QString karv = karvFileOf(folder, name);
        if (!note || !isRegular(karv))
            continue;
        // A window of this process, or one alive elsewhere on this computer, still has it.
        if (note->host == host && (note->pid == ::getpid() || processAlive(note->pid)))
            continue;
        if (fileguard::lockHolder(karv))
            continue;
        found.push_back({name, karv, *note});
    }
    std::sort(found.begin(), found.end(),
              [](const Found& a, const Found& b) { return a.note.when > b.note.when; });
    return found;
}

bool claim(const Found& found)
{
    fileguard::takeLock(found.karv);
    // Two windows starting together: the one whose lock stands has it.
    return !fileguard::lockHolder(found.karv);
}

void release(const Found& found)
{
    fileguard::releaseLock(found.karv);
}

QString question(const Found& found)
{
    const QDateTime when = found.note.when.toLocalTime();
    return QStringLiteral("Найдены несохранённые изменения карва «%1» от %2. Восстановить?")
        .arg(found.note.name, when.toString(QStringLiteral("dd.MM.yyyy HH:mm")));
}

QString damagedMessage(const QString& shownPath, int line, const QString& what)
{
    return QStringLiteral("Файл восстановления «%1» повреждён (строка %2: %3) и не загружен. "
                          "Он оставлен на месте.")
        .arg(shownPath)
        .arg(line)
        .arg(what);
}

Writer::Writer() : thread_([this] { run(); }) {}

Writer::~Writer()
{
    {
        const std::lock_guard lock(mutex_);
        ending_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void Writer::write(const QString& folder, const QString& name, karv::KarvState state, Note note)
{
    {
        const std::lock_guard lock(mutex_);
        std::erase_if(jobs_, [&](const Job& j) { return j.write && j.name == name && j.folder == folder; });
        jobs_.push_back({true, folder, name, std::move(state), std::move(note)});
    }
    wake_.notify_all();
}

void Writer::remove(const QString& folder, const QString& name)
{
    {
        const std::lock_guard lock(mutex_);
        std::erase_if(jobs_, [&](const Job& j) { return j.name == name && j.folder == folder; });
        jobs_.push_back({false, folder, name, {}, {}});
    }
    wake_.notify_all();
}

void Writer::wait()
{
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return jobs_.empty() && !busy_; });
}

void Writer::setDevice(karvreplace::DeviceWrap wrap)
{
    const std::lock_guard lock(mutex_);
    wrap_ = std::move(wrap);
}

int Writer::written() const
{
    const std::lock_guard lock(mutex_);
    return written_;
}

int Writer::failed() const
{
    const std::lock_guard lock(mutex_);
    return failed_;
}

void Writer::run()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return ending_ || !jobs_.empty(); });
        if (jobs_.empty()) {
            if (ending_)
                return;
            continue;
        }
        Job job = std::move(jobs_.front());
        jobs_.pop_front();
        busy_ = true;
        lock.unlock();
        doJob(job);
        // The state's texts are let go here, not on the window's thread.
        job = Job();
        lock.lock();
        busy_ = false;
        if (jobs_.empty())
            idle_.notify_all();
    }
}

void Writer::doJob(Job& job)
{
    const QString karv = karvFileOf(job.folder, job.name);
    const QString note = noteFileOf(job.folder, job.name);
    if (!job.write) {
        ::unlink(nativename::encode(karv).constData());
        ::unlink(nativename::encode(note).constData());
        fileguard::releaseLock(karv);
        return;
    }
    karvreplace::Options options;
    options.keepBackup = false;
    {
        const std::lock_guard lock(mutex_);
        options.wrap = wrap_;
    }
    // The encoder is made here: the window's one is not shared across threads.
    const Coder cod;
    const std::optional<QByteArray> bytes = karvfile::writeKarv(job.state, cod);
    bool whole = false;
    if (bytes) {
        // The lock tells other windows that this one is alive and has the file.
        if (!fileguard::lockHolder(karv))
            fileguard::takeLock(karv);
        whole = karvreplace::replaceFile(karv, *bytes, options).written
                && karvreplace::replaceFile(note, noteBytes(job.note), options).written;
    }
    const std::lock_guard lock(mutex_);
    ++(whole ? written_ : failed_);
}

} // namespace recovery
