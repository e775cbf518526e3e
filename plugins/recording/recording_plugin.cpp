/*
 * Writes incoming microphone samples to a WAV file. start puts down a header with a length of
 * zero, _onSamples appends blocks and counts their bytes, and whatever ends a running recording
 * goes through _finish, which rewrites the header with the real count. An open m_file marks a
 * running recording, so samples or failures that arrive without one are ignored.
 */
#include "plugins/recording/recording_plugin.h"

#include <QtEndian>

#include <limits>
#include <utility>

namespace plugins {

namespace {

void putLe32(QByteArray& out, quint32 value) {
  char bytes[4];
  qToLittleEndian(value, bytes);
  out.append(bytes, 4);
}

void putLe16(QByteArray& out, quint16 value) {
  char bytes[2];
  qToLittleEndian(value, bytes);
  out.append(bytes, 2);
}

}  // namespace

RecordingPlugin::RecordingPlugin(AudioInputFactory inputs) : m_inputs(std::move(inputs)) {}

// A recording still running is completed, not discarded, so its file keeps a correct length.
RecordingPlugin::~RecordingPlugin() {
  if (m_file) {
    if (m_input) m_input->stop();
    _finish();
  }
}

QByteArray RecordingPlugin::wavHeader(quint32 dataBytes) {
  constexpr quint16 channels = 1;
  constexpr quint16 bits = 16;
  constexpr quint32 rate = AudioInput::kSampleRate;
  QByteArray header;
  header.reserve(44);
  header.append("RIFF", 4);
  // RIFF counts what follows its first 8 bytes, which is the other 36 of the header plus the
  // samples: 32000 bytes of sound give 32036.
  putLe32(header, 36 + dataBytes);
  header.append("WAVEfmt ", 8);
  putLe32(header, 16);  // the size of the format chunk
  putLe16(header, 1);   // PCM
  putLe16(header, channels);
  putLe32(header, rate);
  putLe32(header, rate * channels * bits / 8);
  putLe16(header, channels * bits / 8);
  putLe16(header, bits);
  header.append("data", 4);
  putLe32(header, dataBytes);
  return header;
}

// The input is made on first use and kept for later recordings, so its signals are connected just
// once.
AudioInput& RecordingPlugin::_input() {
  if (!m_input) {
    m_input = m_inputs(this);
    connect(m_input, &AudioInput::samples, this, &RecordingPlugin::_onSamples);
    connect(m_input, &AudioInput::failed, this, [this](const QString& error) {
      if (!m_file) return;
      m_input->stop();
      const bool kept = _finish();
      if (m_onError)
        m_onError(kept ? error : error + QStringLiteral(" (the recording could not be completed)"));
    });
  }
  return *m_input;
}

std::optional<QString> RecordingPlugin::start(const QString& path, ErrorHandler onError) {
  if (m_file) return QStringLiteral("A recording is already running");
  AudioInput& input = _input();
  // Asked before the file is opened, because opening truncates: without an input, an existing file
  // at this path stays untouched.
  if (const std::optional<QString> missing = input.unavailable()) return missing;
  auto file = std::make_unique<QFile>(path);
  if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate) || file->write(wavHeader(0)) != 44 ||
      !file->flush()) {
    return QStringLiteral("The recording file could not be written: ") + file->errorString();
  }
  m_file = std::move(file);
  m_dataBytes = 0;
  m_onError = std::move(onError);
  // The file and the count are set up first, so samples delivered while the input starts already
  // have a place to go. On failure the header-only file is removed again.
  if (const std::optional<QString> error = input.start()) {
    m_file->close();
    m_file->remove();
    m_file.reset();
    return error;
  }
  return std::nullopt;
}

void RecordingPlugin::_onSamples(const QByteArray& pcm) {
  if (!m_file) return;
  // A WAV file counts its length in 32 bits: a recording stops before it would pass that.
  const quint64 room = std::numeric_limits<quint32>::max() - 36 - m_dataBytes;
  const QByteArray chunk =
      static_cast<quint64>(pcm.size()) > room ? pcm.left(static_cast<qsizetype>(room)) : pcm;
  if (m_file->write(chunk) != chunk.size()) {
    m_input->stop();
    _finish();
    if (m_onError) m_onError(QStringLiteral("The recording file could not be written"));
    return;
  }
  // Counted only after a complete write, so the final header never includes a block that failed.
  m_dataBytes += static_cast<quint32>(chunk.size());
  if (chunk.size() < pcm.size()) {
    m_input->stop();
    _finish();
    if (m_onError) m_onError(QStringLiteral("The recording reached the largest length a WAV file holds"));
  }
}

bool RecordingPlugin::_finish() {
  // The new header has the same 44 bytes as the first one, so it replaces that in place and leaves
  // the samples alone.
  bool ok = m_file->seek(0) && m_file->write(wavHeader(m_dataBytes)) == 44 && m_file->flush();
  m_file->close();
  m_file.reset();
  return ok;
}

std::optional<QString> RecordingPlugin::stop() {
  if (!m_file) return std::nullopt;
  m_input->stop();
  // The name is read now because _finish destroys the file object.
  const QString path = m_file->fileName();
  if (!_finish()) return std::nullopt;
  return path;
}

void RecordingPlugin::cancel() {
  if (!m_file) return;
  m_input->stop();
  const QString path = m_file->fileName();
  _finish();
  QFile::remove(path);
}

}  // namespace plugins

void RegisterRecordingPlugin(engine::PluginRegistrar& registrar) {
  registrar.addPlugin(std::make_unique<plugins::RecordingPlugin>());
}

// Its meta-object code is compiled with this file: on its own it would parse the Qt headers again.
#include "moc_recording_plugin.cpp"
