<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="ja">
<context>
    <name>rl::CalibrationView</name>
    <message>
        <source>移動は、左ボタンを押しながらドラッグ、拡大縮小は、ホイール</source>
        <translation>Drag with the left button to move, turn the wheel to zoom</translation>
    </message>
</context>
<context>
    <name>rl::ControlPointTable</name>
    <message>
        <source>誤差</source>
        <translation>Error</translation>
    </message>
</context>
<context>
    <name>rl::ConversionRun</name>
    <message>
        <source>中心線を検出中</source>
        <translation>Finding centre lines</translation>
    </message>
    <message>
        <source>書き出し中</source>
        <translation>Writing</translation>
    </message>
    <message>
        <source>終了</source>
        <translation>Finished</translation>
    </message>
    <message>
        <source>中断</source>
        <translation>Stopped</translation>
    </message>
    <message>
        <source>%1 図形数 %2</source>
        <translation>%1, entities %2</translation>
    </message>
    <message>
        <source>自動しきい値 %1</source>
        <translation>Automatic threshold %1</translation>
    </message>
    <message>
        <source>画像の向き %1 を補正</source>
        <translation>Image orientation %1 corrected</translation>
    </message>
</context>
<context>
    <name>rl::ReadingOptionsDialog</name>
    <message>
        <source>なし</source>
        <translation>None</translation>
    </message>
    <message>
        <source>読取設定</source>
        <translation>Reading options</translation>
    </message>
    <message>
        <source>白とみなす画素</source>
        <translation>Pixels taken as white</translation>
    </message>
    <message>
        <source>完全な白のみ(&amp;E)</source>
        <translation>Pure white only (&amp;E)</translation>
    </message>
    <message>
        <source>明るさがしきい値以上(&amp;F)</source>
        <translation>Brightness at or above the threshold (&amp;F)</translation>
    </message>
    <message>
        <source>しきい値を自動で決める(&amp;A)</source>
        <translation>Threshold chosen automatically (&amp;A)</translation>
    </message>
    <message>
        <source>周囲の明るさに合わせる(&amp;D)</source>
        <translation>Adapted to the brightness around (&amp;D)</translation>
    </message>
    <message>
        <source>周囲に合わせて自動(&amp;L)</source>
        <translation>Automatic, adapted to the surroundings (&amp;L)</translation>
    </message>
    <message>
        <source> 画素以下</source>
        <translation> pixels or fewer</translation>
    </message>
    <message>
        <source>しない</source>
        <translation>Off</translation>
    </message>
    <message>
        <source>ゴミ除去(&amp;S)</source>
        <translation>Remove specks (&amp;S)</translation>
    </message>
    <message>
        <source>自動(&amp;O)</source>
        <translation>Automatic (&amp;O)</translation>
    </message>
    <message>
        <source>図面単位(&amp;U)</source>
        <translation>Drawing unit (&amp;U)</translation>
    </message>
    <message>
        <source>出力</source>
        <translation>Output</translation>
    </message>
    <message>
        <source>ラン(&amp;R)</source>
        <translation>Runs (&amp;R)</translation>
    </message>
    <message>
        <source>中心線(&amp;C)</source>
        <translation>Centre lines (&amp;C)</translation>
    </message>
    <message>
        <source>文字認識(&amp;T)</source>
        <translation>Read text (&amp;T)</translation>
    </message>
    <message>
        <source>画層(&amp;Y)</source>
        <translation>Layers (&amp;Y)</translation>
    </message>
    <message>
        <source>線幅別</source>
        <translation>By pen width</translation>
    </message>
    <message>
        <source>色別</source>
        <translation>By colour</translation>
    </message>
    <message>
        <source>線幅・色別</source>
        <translation>By pen width and colour</translation>
    </message>
    <message>
        <source>設定</source>
        <translation>Set</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>rl::TIdispf</name>
    <message>
        <source>基点をクリックしてください</source>
        <translation>Click the base point</translation>
    </message>
    <message>
        <source>補正係数を計算できません。最初の4点の画像上の位置からは係数が一通りに定まらない（4点に満たない、同じ位置の点がある、3点が一直線上にあるなど）か、座標の値が大きすぎて計算が桁あふれしています。</source>
        <translation>The correction cannot be computed: the image positions of the first four points fix no single set of coefficients (fewer than four points, two points in one place, three points on one line, ...), or the coordinates are too large for the computation.</translation>
    </message>
    <message>
        <source>入力</source>
        <translation>Input</translation>
    </message>
    <message>
        <source>基点設定</source>
        <translation>Set base point</translation>
    </message>
    <message>
        <source>計&#x3000;算</source>
        <translation>Compute</translation>
    </message>
    <message>
        <source>すべてクリア</source>
        <translation>Clear all</translation>
    </message>
    <message>
        <source>全体図面</source>
        <translation>Whole drawing</translation>
    </message>
    <message>
        <source>再描画</source>
        <translation>Redraw</translation>
    </message>
    <message>
        <source>新点追加</source>
        <translation>Add new point</translation>
    </message>
    <message>
        <source>閉じる</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>双一次</source>
        <translation>Bilinear</translation>
    </message>
    <message>
        <source>相似</source>
        <translation>Similarity</translation>
    </message>
    <message>
        <source>アフィン</source>
        <translation>Affine</translation>
    </message>
    <message>
        <source>射影</source>
        <translation>Projective</translation>
    </message>
    <message>
        <source>双一次（最小二乗）</source>
        <translation>Bilinear (least squares)</translation>
    </message>
    <message>
        <source>変換式</source>
        <translation>Transform</translation>
    </message>
    <message>
        <source>有効</source>
        <translation>Used</translation>
    </message>
    <message>
        <source>座標読込...</source>
        <translation>Import points...</translation>
    </message>
    <message>
        <source>座標書出...</source>
        <translation>Export points...</translation>
    </message>
    <message>
        <source>元に戻す</source>
        <translation>Undo</translation>
    </message>
    <message>
        <source>%1 画素</source>
        <translation>%1 pixels</translation>
    </message>
    <message>
        <source>本当に削除しますか？</source>
        <translation>Really delete?</translation>
    </message>
    <message>
        <source>読取設定</source>
        <translation>Reading options</translation>
    </message>
    <message>
        <source>ミリ単位</source>
        <translation>Millimetres</translation>
    </message>
    <message>
        <source>インク表示</source>
        <translation>Show ink</translation>
    </message>
    <message>
        <source>トレース表示</source>
        <translation>Show trace</translation>
    </message>
    <message>
        <source>この画像には解像度が記録されていないため、ミリ単位に設定できません。基点を登録して補正してください。</source>
        <translation>This image records no resolution, so it cannot be set to millimetres. Register base points and correct it instead.</translation>
    </message>
    <message>
        <source>トレースを計算中…</source>
        <translation>Computing the trace…</translation>
    </message>
</context>
<context>
    <name>rl::TInputF</name>
    <message>
        <source>入力</source>
        <translation>Input</translation>
    </message>
    <message>
        <source>登録</source>
        <translation>Register</translation>
    </message>
    <message>
        <source>削除</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>本当に削除しますか？</source>
        <translation>Really delete?</translation>
    </message>
</context>
<context>
    <name>rl::TRastlineF</name>
    <message>
        <source>変&#x3000;換</source>
        <translation>Convert</translation>
    </message>
    <message>
        <source>中&#x3000;断</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>DXFをイメージに変換する</source>
        <translation>Convert images to DXF</translation>
    </message>
    <message>
        <source>イメージファイル名</source>
        <translation>Image file name</translation>
    </message>
    <message>
        <source>参&#x3000;照</source>
        <translation>Browse</translation>
    </message>
    <message>
        <source>DXFファイル名</source>
        <translation>DXF file name</translation>
    </message>
    <message>
        <source>座標補正</source>
        <translation>Correct coordinates</translation>
    </message>
    <message>
        <source>閉じる</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>設&#x3000;定&#x3000;</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>開始</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>未サポートのファイルです</source>
        <translation>Unsupported file</translation>
    </message>
</context>
<context>
    <name>rl::TraceOverlay</name>
    <message>
        <source>メモリが足りないため、トレースを表示できません。</source>
        <translation>Not enough memory to show the trace.</translation>
    </message>
    <message>
        <source>トレースを表示できません。</source>
        <translation>The trace cannot be shown.</translation>
    </message>
</context>
<context>
    <name>rl::TracedShape</name>
    <message>
        <source> 画素</source>
        <translation> pixels</translation>
    </message>
    <message>
        <source>　画層 </source>
        <translation>, layer </translation>
    </message>
    <message>
        <source>　線種 </source>
        <translation>, linetype </translation>
    </message>
    <message>
        <source>円 </source>
        <translation>Circle </translation>
    </message>
    <message>
        <source>半径</source>
        <translation>radius</translation>
    </message>
    <message>
        <source>円弧 </source>
        <translation>Arc </translation>
    </message>
    <message>
        <source>点</source>
        <translation>Point</translation>
    </message>
    <message>
        <source>直線</source>
        <translation>Line</translation>
    </message>
    <message>
        <source>ポリライン</source>
        <translation>Polyline</translation>
    </message>
    <message>
        <source>長さ</source>
        <translation>length</translation>
    </message>
    <message>
        <source>文字 「%1」 高さ %2%3</source>
        <translation>Text “%1” height %2%3</translation>
    </message>
</context>
</TS>
