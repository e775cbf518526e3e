// Converts the MobileFace face embedder, a TensorFlow.js graph model (model JSON and weights file),
// into an ONNX model that OpenCV's DNN module reads: input "data" NCHW [1,3,112,112] of pixel
// values 0 to 255 (RGB), output "embedding" [1,256].
//
//   node scripts/convert_mobileface.mjs <node_modules folder holding onnx-proto> <model.json> <weights.bin> <out.onnx>
//
// The graph is MobileFace's small set of operations, each mapped onto one ONNX operator:
//   Sub, Mul by a scalar           -> Sub, Mul
//   Pad then Conv2D (VALID)        -> Conv with the padding as its pads, weights HWIO -> OIHW
//   Pad then DepthwiseConv2dNative -> Conv with group = channels, weights HWC1 -> C1HW
//   max(0,x) + gamma * min(0,x)    -> PRelu with slope [C,1,1]
//   AddV2                          -> Add
//   Reshape to [-1, n] (flatten)   -> Transpose to NHWC first (the dense weights expect that
//                                     order), then Flatten
//   MatMul, then * m + s           -> one Gemm (transB) with the kernel's columns scaled by m, bias s
// Anything else stops the conversion: a graph we do not know is never half converted.
import fs from 'node:fs';
import path from 'node:path';
import { createRequire } from 'node:module';

const [modulesDir, modelPath, weightsPath, outPath] = process.argv.slice(2);
if (!outPath) {
  console.error('usage: convert_mobileface.mjs <node_modules> <model.json> <weights.bin> <out.onnx>');
  process.exit(2);
}
const { onnx } = createRequire(path.join(path.resolve(modulesDir), 'index.js'))('onnx-proto');

const model = JSON.parse(fs.readFileSync(modelPath, 'utf8'));
const weightsFile = fs.readFileSync(weightsPath);

function fail(message) {
  console.error('convert_mobileface: ' + message);
  process.exit(1);
}

// Weights: one file, the manifest's entries one after another, little-endian.
const weights = new Map();
{
  let offset = 0;
  for (const group of model.weightsManifest) {
    for (const w of group.weights) {
      if (w.quantization) fail('quantised weight ' + w.name);
      const count = w.shape.reduce((a, b) => a * b, 1);
      const bytes = weightsFile.subarray(offset, offset + 4 * count);
      if (bytes.length !== 4 * count) fail('weights file too short at ' + w.name);
      const copy = new Uint8Array(bytes).buffer;
      let values;
      if (w.dtype === 'float32') values = new Float32Array(copy);
      else if (w.dtype === 'int32') values = new Int32Array(copy);
      else fail('weight type ' + w.dtype + ' of ' + w.name);
      weights.set(w.name, { shape: w.shape, values });
      offset += 4 * count;
    }
  }
  if (offset !== weightsFile.length) fail('weights file holds ' + weightsFile.length + ' bytes, the manifest ' + offset);
}

const nodes = model.modelTopology.node;
const byName = new Map(nodes.map((n) => [n.name, n]));
const consumers = new Map();
for (const n of nodes) for (const input of n.input || []) {
  const name = input.split(':')[0];
  if (!consumers.has(name)) consumers.set(name, []);
  consumers.get(name).push(n);
}
const source = (input) => input.split(':')[0];
const weight = (name) => weights.get(source(name)) || fail('no weight ' + name);
const isConst = (name) => byName.get(source(name))?.op === 'Const';
const attrText = (n, key) => (n.attr?.[key]?.s ? Buffer.from(n.attr[key].s, 'base64').toString() : undefined);
const attrInts = (n, key) => (n.attr?.[key]?.list?.i || []).map(Number);

const initializers = [];
const onnxNodes = [];
function tensor(name, dims, values) {
  initializers.push(
    onnx.TensorProto.create({ name, dims, dataType: onnx.TensorProto.DataType.FLOAT, floatData: Array.from(values) }),
  );
  return name;
}
function node(opType, inputs, output, attributes = {}) {
  const attribute = Object.entries(attributes).map(([name, v]) =>
    Array.isArray(v)
      ? onnx.AttributeProto.create({ name, type: onnx.AttributeProto.AttributeType.INTS, ints: v })
      : onnx.AttributeProto.create({ name, type: onnx.AttributeProto.AttributeType.INT, i: v }),
  );
  onnxNodes.push(onnx.NodeProto.create({ opType, input: inputs, output: [output], name: output, attribute }));
  return output;
}

// TensorFlow names of values in the ONNX graph (NCHW throughout).
const value = new Map();
const inputNode = nodes.find((n) => n.op === 'Placeholder') || fail('no input');
value.set(inputNode.name, 'data');
const done = new Set([inputNode.name]);
let outputName;

function convPads(padNode) {
  // NHWC paddings [[0,0],[top,bottom],[left,right],[0,0]] -> ONNX [top, left, bottom, right].
  const p = Array.from(weight(padNode.input[1]).values);
  if (p[0] || p[1] || p[6] || p[7]) fail('padding of batch or channels in ' + padNode.name);
  return [p[2], p[4], p[3], p[5]];
}

function convert(n) {
  const inputs = (n.input || []).map(source);
  switch (n.op) {
    case 'Const':
    case 'Placeholder':
      return;
    case 'Sub':
    case 'Mul': {
      if (!isConst(n.input[1])) break;
      const w = weight(n.input[1]);
      if (w.values.length !== 1) break;
      if (n.op === 'Mul' && n.name.startsWith('batchnorm')) break;
      value.set(n.name, node(n.op, [value.get(inputs[0]), tensor(n.name + '/c', [1], w.values)], n.name));
      return;
    }
    case 'Pad':
      // Folded into the convolution that follows.
      for (const c of consumers.get(n.name) || [])
        if (c.op !== 'Conv2D' && c.op !== 'DepthwiseConv2dNative') fail('Pad not before a convolution: ' + n.name);
      value.set(n.name, { pad: n });
      return;
    case 'Conv2D':
    case 'DepthwiseConv2dNative': {
      if (attrText(n, 'data_format') !== 'NHWC') fail('data format of ' + n.name);
      if (attrText(n, 'padding') !== 'VALID') fail('padding mode of ' + n.name);
      if (attrInts(n, 'dilations').some((d) => d !== 1)) fail('dilation of ' + n.name);
      const strides = attrInts(n, 'strides');
      let input = value.get(inputs[0]);
      let pads = [0, 0, 0, 0];
      if (input && input.pad) {
        pads = convPads(input.pad);
        input = value.get(source(input.pad.input[0]));
      }
      const w = weight(n.input[1]);
      const [kh, kw, cin, cout] = w.shape;
      const depthwise = n.op === 'DepthwiseConv2dNative';
      if (depthwise && cout !== 1) fail('channel multiplier of ' + n.name);
      const outChannels = depthwise ? cin : cout;
      const perGroupIn = depthwise ? 1 : cin;
      const reordered = new Float32Array(w.values.length);
      for (let o = 0; o < outChannels; ++o)
        for (let i = 0; i < perGroupIn; ++i)
          for (let y = 0; y < kh; ++y)
            for (let x = 0; x < kw; ++x) {
              const from = depthwise ? ((y * kw + x) * cin + o) : (((y * kw + x) * cin + i) * cout + o);
              reordered[((o * perGroupIn + i) * kh + y) * kw + x] = w.values[from];
            }
      const attributes = { kernel_shape: [kh, kw], strides: [strides[1], strides[2]], pads, dilations: [1, 1] };
      if (depthwise) attributes.group = cin;
      const kernel = tensor(n.name + '/w', [outChannels, perGroupIn, kh, kw], reordered);
      value.set(n.name, node('Conv', [input, kernel], n.name, attributes));
      return;
    }
    case 'Maximum': {
      // max(0, x) + gamma * min(0, x): the AddV2 of this Maximum and of the Mul of its Minimum.
      const x = inputs[1];
      const zero = weight(n.input[0]);
      if (zero.values.length !== 1 || zero.values[0] !== 0) fail('Maximum with a non-zero bound: ' + n.name);
      const [add] = consumers.get(n.name) || [];
      if (!add || add.op !== 'AddV2') fail('Maximum not part of a PRelu: ' + n.name);
      const mulName = source(add.input.find((i) => source(i) !== n.name));
      const mul = byName.get(mulName);
      const minName = mul && mul.input.map(source).find((i) => byName.get(i)?.op === 'Minimum');
      const min = minName && byName.get(minName);
      if (!min || source(min.input[1]) !== x || weight(min.input[0]).values[0] !== 0) fail('not a PRelu: ' + add.name);
      const gamma = weight(mul.input.find((i) => source(i) !== minName));
      const slope = tensor(add.name + '/slope', [gamma.values.length, 1, 1], gamma.values);
      value.set(add.name, node('PRelu', [value.get(x), slope], add.name));
      done.add(min.name).add(mul.name).add(add.name);
      return;
    }
    case 'AddV2': {
      if (inputs.every((i) => value.has(i) && typeof value.get(i) === 'string')) {
        value.set(n.name, node('Add', inputs.map((i) => value.get(i)), n.name));
        return;
      }
      break;
    }
    case 'Reshape': {
      const shape = Array.from(weight(n.input[1]).values);
      if (shape.length !== 2 || shape[0] !== -1) fail('reshape that is no flatten: ' + n.name);
      const nhwc = node('Transpose', [value.get(inputs[0])], n.name + '/nhwc', { perm: [0, 2, 3, 1] });
      value.set(n.name, node('Flatten', [nhwc], n.name, { axis: 1 }));
      return;
    }
    case 'MatMul': {
      // MatMul, then Mul by m and AddV2 of s (the final batch norm): one Gemm.
      const kernel = weight(n.input[1]);
      const [rows, cols] = kernel.shape;
      const [mul] = consumers.get(n.name) || [];
      const [add] = (mul && consumers.get(mul.name)) || [];
      if (!mul || mul.op !== 'Mul' || !add || add.op !== 'AddV2' || (consumers.get(add.name) || []).length)
        fail('MatMul not followed by the final batch norm');
      const scale = weight(mul.input.map(source).find((i) => i !== n.name)).values;
      const shift = weight(add.input.map(source).find((i) => i !== mul.name)).values;
      if (scale.length !== cols || shift.length !== cols) fail('batch norm of the wrong length');
      // Stored as [out, in] with transB, the layout OpenCV's importer expects of a fully connected layer.
      const scaled = new Float32Array(rows * cols);
      for (let r = 0; r < rows; ++r) for (let c = 0; c < cols; ++c) scaled[c * rows + r] = kernel.values[r * cols + c] * scale[c];
      const b = tensor(n.name + '/b', [cols, rows], scaled);
      const c = tensor(n.name + '/c', [cols], shift);
      outputName = node('Gemm', [value.get(inputs[0]), b, c], 'embedding', { transB: 1 });
      done.add(mul.name).add(add.name);
      return;
    }
    default:
      break;
  }
  fail('operation ' + n.op + ' (' + n.name + ') is not converted');
}

for (const n of nodes) {
  if (done.has(n.name)) continue;
  convert(n);
  done.add(n.name);
}
if (!outputName) fail('no output');

const tensorType = (dims) =>
  onnx.TypeProto.create({
    tensorType: {
      elemType: onnx.TensorProto.DataType.FLOAT,
      shape: { dim: dims.map((d) => onnx.TensorShapeProto.Dimension.create({ dimValue: d })) },
    },
  });
const graph = onnx.GraphProto.create({
  name: 'mobileface',
  node: onnxNodes,
  initializer: initializers,
  input: [onnx.ValueInfoProto.create({ name: 'data', type: tensorType([1, 3, 112, 112]) })],
  output: [onnx.ValueInfoProto.create({ name: outputName, type: tensorType([1, 256]) })],
});
const out = onnx.ModelProto.create({
  irVersion: 7,
  producerName: 'lumora convert_mobileface',
  opsetImport: [{ domain: '', version: 12 }],
  graph,
});
fs.writeFileSync(outPath, onnx.ModelProto.encode(out).finish());
console.log('convert_mobileface: ' + onnxNodes.length + ' nodes written to ' + outPath);
