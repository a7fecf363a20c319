// Drawing the recorded screen passes with the stand-in's GL programs.
#include "engine/render/VisScreenPasses.h"

#include "engine/base/VisError.h"
#include "engine/core/VisRenderContext.h"
#include "engine/render/IVRendererNode.h"
#include "engine/render/VGLDevice.h"
#include "engine/render/VisRenderer.h"

#include <GL/glew.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>

namespace {

// Passes positions through untouched, so FullScreenQuad's corners at -1 and 1 are already clip
// space and cover the bound viewport.
const char* const kVertexSource = R"(#version 120
void main() { gl_Position = gl_Vertex; }
)";

// World position of each mask texel from the scene's depth, then the strongest
// reveal of the entries: 1 - (distance / radius) ^ power inside the radius.
const char* const kMaskSource = R"(#version 120
uniform sampler2D depthTex;
uniform vec2 targetSize;
uniform vec3 camPos;
uniform vec3 camForward;
uniform vec3 camRight;
uniform vec3 camUp;
uniform vec2 tanHalf;
uniform vec2 clip;
uniform vec4 vEffectPos[64];
uniform vec4 fParameters;
void main() {
  vec2 uv = gl_FragCoord.xy / targetSize;
  float d = texture2D(depthTex, uv).r;
  float fog = 1.0;
  if (d < 1.0) {
    float n = clip.x;
    float f = clip.y;
    float ze = 2.0 * n * f / (f + n - (d * 2.0 - 1.0) * (f - n));
    vec2 ndc = uv * 2.0 - 1.0;
    vec3 world = camPos + camForward * ze + camRight * (ndc.x * tanHalf.x * ze) + camUp * (ndc.y * tanHalf.y * ze);
    int count = int(fParameters.z);
    float reveal = 0.0;
    for (int i = 0; i < 64; ++i) {
      if (i >= count) break;
      vec4 e = vEffectPos[i];
      float t = clamp(length(world.xy - e.xy) / max(e.z, 0.001), 0.0, 1.0);
      reveal = max(reveal, 1.0 - pow(t, max(fParameters.x, 0.01)));
    }
    fog = 1.0 - reveal;
  }
  gl_FragColor = vec4(fog, fog, fog, 1.0);
}
)";

// Multiplied into the frame (blend zero, source colour).
const char* const kBlendSource = R"(#version 120
uniform sampler2D maskTex;
uniform vec2 targetSize;
uniform float visibility;
void main() {
  float fog = texture2D(maskTex, gl_FragCoord.xy / targetSize).r;
  float keep = 1.0 - clamp(visibility, 0.0, 1.0) * fog;
  gl_FragColor = vec4(keep, keep, keep, 1.0);
}
)";

// A GL colour texture and framebuffer drawn into in place of an engine render-target texture, with
// the size they were made at.
struct OffscreenTarget {
  GLuint texture = 0, framebuffer = 0;
  int width = 0, height = 0;
};

// Every GL name this file creates; programsFailed latches so a failed compile or link is not tried
// again each frame, and the targets are keyed by the engine texture they replace.
struct DeviceObjects {
  GLuint mask = 0, blend = 0;
  bool programsFailed = false;
  GLuint depthTexture = 0, depthFramebuffer = 0;
  int depthWidth = 0, depthHeight = 0;
  std::map<const VTextureObject*, OffscreenTarget> targets;
};

// ForgetDeviceObjects resets it to defaults without deleting any name, as the context that owned
// them is gone.
DeviceObjects g_objects;

GLuint Compile(GLenum kind, const char* source) {
  GLuint shader = glCreateShader(kind);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[1024] = {0};
    glGetShaderInfoLog(shader, sizeof(log) - 1, nullptr, log);
    Vision::Error.Warning("Screen pass program not compiled: %s", log);
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

GLuint Link(const char* fragmentSource) {
  GLuint vs = Compile(GL_VERTEX_SHADER, kVertexSource), fs = Compile(GL_FRAGMENT_SHADER, fragmentSource);
  if (!vs || !fs) {
    if (vs) glDeleteShader(vs);
    if (fs) glDeleteShader(fs);
    return 0;
  }
  GLuint program = glCreateProgram();
  glAttachShader(program, vs);
  glAttachShader(program, fs);
  glLinkProgram(program);
  // Deleting the shaders after linking only flags them; GL keeps them while they stay attached to
  // the program.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (!ok) {
    Vision::Error.Warning("Screen pass program not linked");
    glDeleteProgram(program);
    return 0;
  }
  return program;
}

bool EnsurePrograms() {
  // Both programs are linked in one attempt; if either fails, the flag makes every later call
  // return false at once.
  if (g_objects.mask && g_objects.blend) return true;
  if (g_objects.programsFailed) return false;
  g_objects.mask = Link(kMaskSource);
  g_objects.blend = Link(kBlendSource);
  g_objects.programsFailed = !g_objects.mask || !g_objects.blend;
  return !g_objects.programsFailed;
}

// Clamped at the edges, sampled with the filter.
void SetSampling(GLint filter) {
  // Acts on the texture bound to GL_TEXTURE_2D, so callers bind it first.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

OffscreenTarget* TargetFor(const VTextureObject* texture) {
  const int w = texture->GetTextureWidth(), h = texture->GetTextureHeight();
  if (w <= 0 || h <= 0) return nullptr;
  // operator[] adds an empty entry on first use; a target is reused while its size matches,
  // otherwise its storage is remade at the new size under the same names, with undefined contents
  // until cleared or drawn.
  OffscreenTarget& t = g_objects.targets[texture];
  if (t.framebuffer && t.width == w && t.height == h) return &t;
  if (!t.texture) glGenTextures(1, &t.texture);
  if (!t.framebuffer) glGenFramebuffers(1, &t.framebuffer);
  glBindTexture(GL_TEXTURE_2D, t.texture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  SetSampling(GL_LINEAR);
  // Leaves this framebuffer bound, so callers bind their own draw target afterwards.
  glBindFramebuffer(GL_FRAMEBUFFER, t.framebuffer);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.texture, 0);
  t.width = w;
  t.height = h;
  return &t;
}

// The scene's depth as a texture, copied from the frame.
GLuint CopySceneDepth(GLuint frame, int w, int h) {
  if (!g_objects.depthTexture) {
    glGenTextures(1, &g_objects.depthTexture);
    glGenFramebuffers(1, &g_objects.depthFramebuffer);
  }
  if (g_objects.depthWidth != w || g_objects.depthHeight != h) {
    glBindTexture(GL_TEXTURE_2D, g_objects.depthTexture);
    // Storage is remade only when the window size changes; comparison mode off lets a sampler2D
    // read the raw depth values.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH24_STENCIL8, w, h, 0, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, nullptr);
    SetSampling(GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_NONE);
    glBindFramebuffer(GL_FRAMEBUFFER, g_objects.depthFramebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_TEXTURE_2D, g_objects.depthTexture, 0);
    // No colour buffer is attached, so draw and read buffers are set to none for the framebuffer
    // to be complete.
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
    g_objects.depthWidth = w;
    g_objects.depthHeight = h;
  }
  glBindFramebuffer(GL_READ_FRAMEBUFFER, frame);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, g_objects.depthFramebuffer);
  // Copies depth only, for which the blit must use nearest filtering; the frame is bound again
  // afterwards.
  glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_DEPTH_BUFFER_BIT, GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, frame);
  return g_objects.depthTexture;
}

void Uniform(GLuint program, const char* name, float x, float y) { glUniform2f(glGetUniformLocation(program, name), x, y); }

void Uniform(GLuint program, const char* name, const VisVector_cl& v) {
  glUniform3f(glGetUniformLocation(program, name), v.x, v.y, v.z);
}

// A constant of a pass's table as the shader has it now (zeros when undeclared).
void ReadConstant(const VCompiledShaderPass* pass, const char* name, float* out, int registers) {
  // Zero-filled first, so a missing pass, table or constant leaves zeros; each register is four
  // floats, so 64 registers take 256.
  std::fill(out, out + 4 * registers, 0.0f);
  const VShaderConstantTable* table = pass ? pass->GetConstantTable(VSS_PixelShader) : nullptr;
  if (table) table->GetRegisters(name, out, registers);
}

void FullScreenQuad() {
  glBegin(GL_QUADS);
  glVertex2f(-1, -1);
  glVertex2f(1, -1);
  glVertex2f(1, 1);
  glVertex2f(-1, 1);
  glEnd();
}

}  // namespace

void VisScreenPasses_cl::ForgetDeviceObjects() { g_objects = DeviceObjects(); }

void VisScreenPasses_cl::DrawRecorded(const VisRenderContext_cl* scene) {
  VGLDevice& device = VGLDevice::GetInstance();
  const std::vector<VisShaderDraw_t>& draws = Vision::Renderer.GetShaderDraws().GetDraws();
  if (!device.IsOpen() || !scene || draws.empty()) return;
  bool any = false;
  // The programs are compiled only when a screen quad with a non-empty program name was recorded.
  for (const VisShaderDraw_t& d : draws)
    any |= d.kind == VIS_SHADER_SCREEN_QUAD && d.shader && *d.shader->GetProgram();
  if (!any || !EnsurePrograms()) return;

  IVRendererNode* node = Vision::Renderer.GetRendererNode(0);
  // The node's final colour target means the window's frame, and its G-buffer 2 is the scene depth
  // the mask pass samples.
  const VTextureObject* finalTarget = node ? node->GetFinalColorTarget() : nullptr;
  const VTextureObject* depthSource = node ? node->GetGBuffer(2) : nullptr;
  GLint frame = 0;
  // Saved so passes aimed at the final target draw into whatever framebuffer was bound, and
  // restored at the end.
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &frame);
  const int w = device.GetWidth(), h = device.GetHeight();

  glPushAttrib(GL_ALL_ATTRIB_BITS);
  glDisable(GL_DEPTH_TEST);
  // No depth test or depth writes: each quad covers its whole target and the scene's depth stays
  // as the world drew it.
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glDisable(GL_LIGHTING);
  // Copied lazily at the first mask pass; as no pass writes depth, every mask pass of the call
  // sees the same scene depth.
  GLuint depth = 0;
  for (const VisShaderDraw_t& d : draws) {
    if (d.kind != VIS_SHADER_CLEAR && d.kind != VIS_SHADER_SCREEN_QUAD) continue;
    const VTextureObject* target = d.context ? d.context->GetRenderTarget(0) : nullptr;
    // No target, or the node's final colour target, leaves offscreen null, which draws into the
    // window's frame.
    OffscreenTarget* offscreen = target && target != finalTarget ? TargetFor(target) : nullptr;
    if (d.kind == VIS_SHADER_CLEAR) {
      // The frame itself is cleared by the device.
      if (!offscreen) continue;
      glBindFramebuffer(GL_FRAMEBUFFER, offscreen->framebuffer);
      glViewport(0, 0, offscreen->width, offscreen->height);
      glClearColor(d.clearColour.r / 255.0f, d.clearColour.g / 255.0f, d.clearColour.b / 255.0f, d.clearColour.a / 255.0f);
      glClear(GL_COLOR_BUFFER_BIT);
      continue;
    }
    const std::string program = d.shader ? d.shader->GetProgram() : "";
    // Passes naming any other program are not drawn.
    if (program != "FogOfWarMask" && program != "FogOfWarBlend") continue;
    if (program == "FogOfWarMask" && !depth) depth = CopySceneDepth((GLuint)frame, w, h);
    const int tw = offscreen ? offscreen->width : w, th = offscreen ? offscreen->height : h;
    glBindFramebuffer(GL_FRAMEBUFFER, offscreen ? offscreen->framebuffer : (GLuint)frame);
    glViewport(0, 0, tw, th);
    float parameters[4];
    // The shader turns depth d into view distance 2nf / (f + n - (2d - 1)(f - n)), so d = 0 gives
    // n; per entry (x, y, radius) the reveal is 1 - (xy distance / radius) ^ power, e.g. radius
    // 10, distance 5, power 2 give 0.75 and fog 0.25; texels at depth 1 stay fully fogged.
    if (program == "FogOfWarMask") {
      const GLuint p = g_objects.mask;
      glUseProgram(p);
      glDisable(GL_BLEND);
      // The depth is bound where the pass samples the scene's depth target.
      for (const VisSamplerBinding_t& s : d.samplers)
        if (s.texture.GetPtr() == depthSource) {
          glActiveTexture(GL_TEXTURE0);
          glBindTexture(GL_TEXTURE_2D, depth);
        }
      glUniform1i(glGetUniformLocation(p, "depthTex"), 0);
      Uniform(p, "targetSize", (float)tw, (float)th);
      const VisMatrix3x3_cl& r = scene->GetCameraRotation();
      Uniform(p, "camPos", scene->GetCameraPosition());
      Uniform(p, "camForward", r.GetColumn(0));
      // Column 0 is forward and column 2 up; column 1 points left, so it is negated for right, as
      // in DrawWithDevice's view matrix.
      Uniform(p, "camRight", -r.GetColumn(1));
      Uniform(p, "camUp", r.GetColumn(2));
      float tanX = 1, tanY = 1, n = 1, f = 1000;
      scene->GetHalfFovTangents(tanX, tanY);
      scene->GetClipPlanes(n, f);
      Uniform(p, "tanHalf", tanX, tanY);
      Uniform(p, "clip", n, f);
      float entries[64 * 4];
      // All 64 entries are sent, zeros past the declared ones; fParameters.x is the power and .z
      // the count of entries the shader reads.
      ReadConstant(d.shader, "vEffectPos", entries, 64);
      glUniform4fv(glGetUniformLocation(p, "vEffectPos"), 64, entries);
      ReadConstant(d.shader, "fParameters", parameters, 1);
      glUniform4fv(glGetUniformLocation(p, "fParameters"), 1, parameters);
    } else {
      const GLuint p = g_objects.blend;
      glUseProgram(p);
      const VisSamplerBinding_t* mask = d.FindSampler(3);
      auto it = mask ? g_objects.targets.find(mask->texture.GetPtr()) : g_objects.targets.end();
      // Sampler 3 must hold a texture that a pass has already drawn into (a target in the map);
      // otherwise the blend pass is skipped, so its mask pass must be recorded first.
      if (it == g_objects.targets.end()) continue;
      glActiveTexture(GL_TEXTURE0);
      glBindTexture(GL_TEXTURE_2D, it->second.texture);
      glUniform1i(glGetUniformLocation(p, "maskTex"), 0);
      Uniform(p, "targetSize", (float)tw, (float)th);
      ReadConstant(d.passes && !d.passes->empty() ? &d.passes->front() : nullptr, "fParameters", parameters, 1);
      // The visibility is the y of the fParameters of the technique's first pass.
      glUniform1f(glGetUniformLocation(p, "visibility"), parameters[1]);
      glEnable(GL_BLEND);
      // Blend zero, source colour multiplies the frame by keep = 1 - visibility * fog, so
      // visibility 0.8 and fog 1 leave 20% of the frame.
      glBlendFunc(GL_ZERO, GL_SRC_COLOR);
    }
    FullScreenQuad();
  }
  glUseProgram(0);
  glBindTexture(GL_TEXTURE_2D, 0);
  glBindFramebuffer(GL_FRAMEBUFFER, (GLuint)frame);
  glPopAttrib();
}
