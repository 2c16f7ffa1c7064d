// A record with every primitive type, boxed values, structs and each kind of array, for checking
// the codec beyond the save model. Texts are all different so no string is shared.
using System;

public enum SampleKind { A = 1, B = 3 }

[Serializable]
public struct SamplePoint
{
    public int x;
    public string s;
}

[Serializable]
public class SampleTypes
{
    public bool b = true;
    public byte u8 = 200;
    public char c = '\u20AC';
    public decimal m = -12.50m;
    public double d = 2.5;
    public short i16 = -3;
    public int i32 = -70000;
    public long i64 = -5000000000;
    public sbyte i8 = -8;
    public float f = 0.75f;
    public TimeSpan ts = new TimeSpan(36000000000);
    public DateTime dt = new DateTime(630000000000000000, DateTimeKind.Utc);
    public DateTime local = new DateTime(630000000000000001, DateTimeKind.Local);
    public ushort u16 = 65000;
    public uint u32 = 4000000000;
    public ulong u64 = 18000000000000000000;
    public string s = "h\u00e9";
    public object boxed = 42;
    public object[] objects = { 1L, "x", null, null, null, 'q', SampleKind.B, 0.5m };
    public string[] strings = { "y", null, "z" };
    public int[,] grid = { { 1, 2, 3 }, { 4, 5, 6 } };
    public double[][] jagged = { new double[] { 1.5 }, null };
    public SampleKind kind = SampleKind.B;
    public object boxedKind = SampleKind.A;
    public SamplePoint pt;
    public object boxedPt;
    public SamplePoint[] pts = new SamplePoint[2];
    public SampleTypes self;

    public static SampleTypes Make()
    {
        var t = new SampleTypes();
        t.pt.x = 5;
        t.pt.s = "p";
        t.boxedPt = new SamplePoint { x = 9 };
        t.pts[1].x = 7;
        t.self = t;
        return t;
    }
}
