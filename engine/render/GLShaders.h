#pragma once
// Shader bodies of the GL renderer. Each is valid GLSL 3.30 core and GLSL ES 3.00 once a
// #version line is put in front ("#version 330 core" here, "#version 300 es" on phones):
// explicit precision, layout locations only on vertex inputs and fragment outputs, no
// texture2D/gl_FragColor, textureLod where sampling happens in non-uniform flow.
//
// Colours arrive in display (sRGB-like) values; lighting works on their square (a cheap
// gamma-2 linearisation) and the result goes back through a soft shoulder and a square root.

namespace eng::render::shaders {

// Per-vertex: 0 pos, 1 normal, 2 uv. Per-instance: 3..6 model columns, 7 colour,
// 8 emissive, 9 params (roughness, unlit), 10 uv scale/offset.
inline constexpr const char* kMeshVS = R"(
precision highp float;
layout(location = 0) in vec3 a_pos;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv;
layout(location = 3) in vec4 i_m0;
layout(location = 4) in vec4 i_m1;
layout(location = 5) in vec4 i_m2;
layout(location = 6) in vec4 i_m3;
layout(location = 7) in vec4 i_color;
layout(location = 8) in vec4 i_emissive;
layout(location = 9) in vec4 i_params;
layout(location = 10) in vec4 i_uvST;
uniform mat4 u_viewProj;
uniform mat4 u_shadowMat;
uniform vec3 u_sunDir;
uniform float u_normalOffset;
out vec3 v_worldPos;
out vec3 v_normal;
out vec2 v_uv;
out vec4 v_color;
out vec4 v_emissive;
out vec2 v_params;
out vec3 v_shadowPos;
void main() {
  mat4 m = mat4(i_m0, i_m1, i_m2, i_m3);
  vec4 wp = m * vec4(a_pos, 1.0);
  // Normals through the cofactor matrix (inverse transpose up to scale), sign-fixed for mirrors.
  vec3 c0 = i_m0.xyz;
  vec3 c1 = i_m1.xyz;
  vec3 c2 = i_m2.xyz;
  vec3 x12 = cross(c1, c2);
  float flip = dot(c0, x12) < 0.0 ? -1.0 : 1.0;
  vec3 n = normalize((x12 * a_normal.x + cross(c2, c0) * a_normal.y + cross(c0, c1) * a_normal.z) * flip);
  v_normal = n;
  v_worldPos = wp.xyz;
  v_uv = a_uv * i_uvST.xy + i_uvST.zw;
  v_color = i_color;
  v_emissive = i_emissive;
  v_params = i_params.xy;
  // Normal offset: look the shadow up a little off the surface, more at grazing light.
  float ndl = clamp(dot(n, u_sunDir), 0.0, 1.0);
  vec3 sp = wp.xyz + n * (u_normalOffset * (1.5 - ndl));
  v_shadowPos = (u_shadowMat * vec4(sp, 1.0)).xyz;
  gl_Position = u_viewProj * wp;
}
)";

inline constexpr const char* kMeshFS = R"(
precision highp float;
precision highp sampler2DShadow;
in vec3 v_worldPos;
in vec3 v_normal;
in vec2 v_uv;
in vec4 v_color;
in vec4 v_emissive;
in vec2 v_params;
in vec3 v_shadowPos;
uniform sampler2D u_tex;
uniform highp sampler2DShadow u_shadowMap;
uniform vec3 u_camPos;
uniform vec3 u_sunDir;      // towards the sun
uniform vec3 u_sunColor;    // linear, times intensity
uniform vec3 u_skyAmb;      // linear ambient from above
uniform vec3 u_groundAmb;   // linear ambient from below
uniform vec3 u_fogColor;    // linear
uniform vec2 u_fog;         // start, 1 / (end - start)
uniform vec4 u_shadow;      // on, texel (uv), fade start (m), 1 / fade width
uniform vec3 u_shadowCenter;
layout(location = 0) out vec4 o_color;

float ShadowAt(vec3 p) {
  if (p.x <= 0.001 || p.x >= 0.999 || p.y <= 0.001 || p.y >= 0.999 || p.z >= 1.0) return 1.0;
  float t = u_shadow.y;
  // Four bilinear comparisons on a rotated grid: a soft 4x4-texel footprint.
  float s = textureLod(u_shadowMap, vec3(p.xy + vec2(-0.5, -1.5) * t, p.z), 0.0);
  s += textureLod(u_shadowMap, vec3(p.xy + vec2(1.5, -0.5) * t, p.z), 0.0);
  s += textureLod(u_shadowMap, vec3(p.xy + vec2(0.5, 1.5) * t, p.z), 0.0);
  s += textureLod(u_shadowMap, vec3(p.xy + vec2(-1.5, 0.5) * t, p.z), 0.0);
  return s * 0.25;
}

void main() {
  vec4 base = v_color * texture(u_tex, v_uv);
  vec3 albedo = base.rgb * base.rgb;
  vec3 toCam = u_camPos - v_worldPos;
  float dist = length(toCam);
  vec3 col = albedo;
  if (v_params.y < 0.5) {
    vec3 N = normalize(v_normal);
    if (!gl_FrontFacing) N = -N;
    vec3 V = toCam / max(dist, 1e-4);
    float ndl = dot(N, u_sunDir);
    float sh = 1.0;
    if (u_shadow.x > 0.5) {
      sh = ShadowAt(v_shadowPos);
      float fade = clamp((length(v_worldPos - u_shadowCenter) - u_shadow.z) * u_shadow.w, 0.0, 1.0);
      sh = mix(sh, 1.0, fade);
    }
    float lambert = max(ndl, 0.0);
    float wrap = clamp((ndl + 0.4) / 1.4, 0.0, 1.0);
    vec3 direct = u_sunColor * (lambert * sh * 0.85 + wrap * 0.15 * (0.4 + 0.6 * sh));
    vec3 ambient = mix(u_groundAmb, u_skyAmb, N.y * 0.5 + 0.5);
    float nv = clamp(dot(N, V), 0.0, 1.0);
    float rim = (1.0 - nv) * (1.0 - nv) * (1.0 - nv) * 0.22;
    float rough = clamp(v_params.x, 0.04, 1.0);
    float shin = exp2(9.0 * (1.0 - rough) + 1.5);
    vec3 H = normalize(u_sunDir + V);
    float spec = pow(max(dot(N, H), 0.0), shin) * (1.0 - rough) * (1.0 - rough) * 1.4 * sh * step(0.0, ndl);
    col = albedo * (direct + ambient + rim * u_skyAmb) + u_sunColor * spec;
  }
  col += v_emissive.rgb * v_emissive.rgb * v_emissive.a;
  float f = clamp((dist - u_fog.x) * u_fog.y, 0.0, 1.0);
  col = mix(col, u_fogColor, f * f * (3.0 - 2.0 * f));
  // Soft shoulder above 0.8 keeps bright colours from clipping flat.
  vec3 over = max(col - 0.8, 0.0);
  col = col - over + over / (1.0 + over * 5.0);
  o_color = vec4(sqrt(col), base.a);
}
)";

// Depth only (shadow casters, outline stencil mask) and the outline ring.
inline constexpr const char* kDepthVS = R"(
precision highp float;
layout(location = 0) in vec3 a_pos;
layout(location = 3) in vec4 i_m0;
layout(location = 4) in vec4 i_m1;
layout(location = 5) in vec4 i_m2;
layout(location = 6) in vec4 i_m3;
uniform mat4 u_viewProj;
uniform vec2 u_offsetNdc;
void main() {
  mat4 m = mat4(i_m0, i_m1, i_m2, i_m3);
  vec4 p = u_viewProj * (m * vec4(a_pos, 1.0));
  p.xy += u_offsetNdc * p.w;
  gl_Position = p;
}
)";

inline constexpr const char* kFlatFS = R"(
precision highp float;
uniform vec4 u_color;
layout(location = 0) out vec4 o_color;
void main() { o_color = u_color; }
)";

// Full-screen sky gradient drawn at the far plane behind everything opaque.
inline constexpr const char* kSkyVS = R"(
precision highp float;
out vec2 v_ndc;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
  v_ndc = p;
  gl_Position = vec4(p, 1.0, 1.0);
}
)";

inline constexpr const char* kSkyFS = R"(
precision highp float;
in vec2 v_ndc;
uniform mat4 u_invViewProj;
uniform vec3 u_camPos;
uniform vec3 u_sunDir;
uniform vec3 u_sunColor;   // display values
uniform vec3 u_skyTop;
uniform vec3 u_skyHorizon;
uniform vec3 u_ground;
layout(location = 0) out vec4 o_color;
void main() {
  vec4 w = u_invViewProj * vec4(v_ndc, 1.0, 1.0);
  vec3 dir = normalize(w.xyz / w.w - u_camPos);
  float y = dir.y;
  vec3 col;
  if (y >= 0.0) {
    col = mix(u_skyHorizon, u_skyTop, pow(clamp(y * 1.25, 0.0, 1.0), 0.7));
  } else {
    col = mix(u_skyHorizon, u_ground, clamp(-y * 12.0, 0.0, 1.0));
  }
  float s = max(dot(dir, u_sunDir), 0.0);
  float s2 = s * s;
  float s8 = s2 * s2 * s2 * s2;
  col += u_sunColor * (s8 * s8 * 0.12 + smoothstep(0.9985, 0.9992, s) * 0.6) * step(0.0, y);
  o_color = vec4(col, 1.0);
}
)";

// Text in the world: signed-distance glyphs, anti-aliased by screen derivatives, fogged.
inline constexpr const char* kText3DVS = R"(
precision highp float;
layout(location = 0) in vec3 a_pos;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
uniform mat4 u_viewProj;
uniform vec3 u_camPos;
out vec2 v_uv;
out vec4 v_color;
out float v_dist;
void main() {
  v_uv = a_uv;
  v_color = a_color;
  v_dist = length(a_pos - u_camPos);
  gl_Position = u_viewProj * vec4(a_pos, 1.0);
}
)";

inline constexpr const char* kText3DFS = R"(
precision highp float;
in vec2 v_uv;
in vec4 v_color;
in float v_dist;
uniform sampler2D u_font;
uniform vec2 u_atlasSize;
uniform float u_sdfUnit;     // distance-field value per glyph pixel
uniform vec3 u_fogColor;     // display values
uniform vec2 u_fog;
layout(location = 0) out vec4 o_color;
void main() {
  float s = texture(u_font, v_uv).r * 255.0 - 128.0;
  vec2 tc = v_uv * u_atlasSize;
  float texelsPerPixel = max(0.5 * (length(dFdx(tc)) + length(dFdy(tc))), 1e-4);
  float a = clamp(s / u_sdfUnit / texelsPerPixel + 0.5, 0.0, 1.0);
  float f = clamp((v_dist - u_fog.x) * u_fog.y, 0.0, 1.0);
  vec3 c = mix(v_color.rgb, u_fogColor, f * f * (3.0 - 2.0 * f));
  o_color = vec4(c, v_color.a * a);
}
)";

// The 2D overlay: rounded rectangles (SDF), images, radial fills and glyphs in one shader.
inline constexpr const char* kOverlayVS = R"(
precision highp float;
layout(location = 0) in vec2 a_pos;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
layout(location = 3) in vec2 a_local;
layout(location = 4) in vec4 a_shape;
uniform vec2 u_screen;
out vec2 v_uv;
out vec4 v_color;
out vec2 v_local;
out vec4 v_shape;
void main() {
  v_uv = a_uv;
  v_color = a_color;
  v_local = a_local;
  v_shape = a_shape;
  gl_Position = vec4(a_pos.x / u_screen.x * 2.0 - 1.0, 1.0 - a_pos.y / u_screen.y * 2.0, 0.0, 1.0);
}
)";

inline constexpr const char* kOverlayFS = R"(
precision highp float;
in vec2 v_uv;
in vec4 v_color;
in vec2 v_local;
in vec4 v_shape;   // rect: half w, half h, radius, 0 | text: px per glyph px, -, -, 1 | radial: outer, inner, fill, 2
uniform sampler2D u_tex;
uniform sampler2D u_font;
uniform float u_sdfUnit;
layout(location = 0) out vec4 o_color;
void main() {
  vec4 t = texture(u_tex, v_uv);
  float s = texture(u_font, v_uv).r * 255.0 - 128.0;
  vec4 c = v_color;
  float mode = v_shape.w;
  if (mode < 0.5) {
    vec2 q = abs(v_local) - v_shape.xy + v_shape.z;
    float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - v_shape.z;
    c *= t;
    c.a *= clamp(0.5 - d, 0.0, 1.0);
  } else if (mode < 1.5) {
    c.a *= clamp(s / u_sdfUnit * v_shape.x + 0.5, 0.0, 1.0);
  } else {
    float len = length(v_local);
    float a = clamp(v_shape.x - len + 0.5, 0.0, 1.0) * clamp(len - v_shape.y + 0.5, 0.0, 1.0);
    if (v_shape.z < 0.9999) {
      float ang = atan(v_local.x, -v_local.y) / 6.2831853;
      if (ang < 0.0) ang += 1.0;
      float arc = 6.2831853 * max(len, 1.0);
      a *= clamp((v_shape.z - ang) * arc + 0.5, 0.0, 1.0) * clamp(ang * arc + 0.5, 0.0, 1.0);
    }
    c.a *= a;
  }
  o_color = c;
}
)";

}  // namespace eng::render::shaders
