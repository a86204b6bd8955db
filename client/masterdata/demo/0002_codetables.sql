-- The demo factory's reference lists.
INSERT INTO TColor (ColorCode, ColorName, ColorValue) VALUES
  ('01', '白色', 16777215),
  ('02', '黑色', 0),
  ('03', '大红', 3018952),
  ('04', '藏青', 4467231),
  ('05', '浅蓝', 15452330),
  ('06', '米白', 14084848),
  ('07', '卡其', 9547971),
  ('08', '粉红', 11837680),
  ('09', '灰色', 8421504),
  ('10', '墨绿', 3297310);
INSERT INTO TDepartment (DepartmentCode, DepartmentName, Manager) VALUES
  ('D01', '裁剪车间', '王建国'),
  ('D02', '缝制车间', '李秀英'),
  ('D03', '后整车间', '张伟'),
  ('D04', '品管部', '陈静'),
  ('D05', '仓储部', '刘洋'),
  ('D06', '办公室', '赵敏');
INSERT INTO TWorkClass (WorkClassCode, WorkClassName, Manager, DepartmentCode) VALUES
  ('W01', '裁剪一组', '孙海涛', 'D01'),
  ('W02', '缝制一组', '周丽', 'D02'),
  ('W03', '缝制二组', '吴芳', 'D02'),
  ('W04', '缝制三组', '郑红梅', 'D02'),
  ('W05', '锁钉组', '冯小军', 'D03'),
  ('W06', '整烫组', '何建平', 'D03'),
  ('W07', '包装组', '马兰', 'D03'),
  ('W08', '质检组', '陈静', 'D04');
INSERT INTO TWareHouse (WareHouseCode, WareHouseName, WareHousePlace) VALUES
  ('WH01', '面料仓', '一号楼一层东'),
  ('WH02', '辅料仓', '一号楼二层'),
  ('WH03', '成品仓', '二号楼一层'),
  ('WH04', '半成品仓', '裁剪车间北侧');
INSERT INTO TFactory (FactoryCode, FactoryName, Tel, Linkman, Address) VALUES
  ('F01', '恒达制衣一厂', '0574-88231166', '王建国', '宁波市鄞州区工业园区纬三路18号'),
  ('F02', '恒达制衣二厂', '0574-88671200', '林国华', '宁波市奉化区江口街道南渡路66号'),
  ('F03', '慈溪明珠服装加工厂', '0574-63001234', '沈明珠', '慈溪市浒山街道三北大街501号');
INSERT INTO TProcessClass (ProcessClassCode, ProcessClassName) VALUES
  ('01', '裁剪工序'),
  ('02', '缝制工序'),
  ('03', '后整工序'),
  ('04', '检验包装');
INSERT INTO TProcess (ProcessCode, ProcessName, ProcessClassCode) VALUES
  ('001', '验片', '01'),
  ('002', '粘衬', '01'),
  ('003', '拷边', '02'),
  ('004', '合肩缝', '02'),
  ('005', '上领', '02'),
  ('006', '装袖', '02'),
  ('007', '合侧缝', '02'),
  ('008', '上袖克夫', '02'),
  ('009', '卷下摆', '02'),
  ('010', '做门襟', '02'),
  ('101', '锁眼', '03'),
  ('102', '钉扣', '03'),
  ('103', '剪线头', '03'),
  ('104', '整烫', '03'),
  ('105', '成品检验', '04'),
  ('106', '包装', '04');
INSERT INTO TStyleClass (StyleClassCode, StyleClassName, ParentStyleClassCode) VALUES
  ('01', '上衣', ''),
  ('0101', '衬衫', '01'),
  ('0102', 'T恤', '01'),
  ('0103', '夹克', '01'),
  ('02', '下装', ''),
  ('0201', '西裤', '02'),
  ('0202', '休闲裤', '02'),
  ('0203', '半身裙', '02'),
  ('03', '连衣裙', ''),
  ('04', '内衣', ''),
  ('0401', '文胸', '04');
INSERT INTO TMaterialClass (MaterialClassCode, MaterialClassName, ParentMaterialClassCode) VALUES
  ('01', '面料', ''),
  ('0101', '棉布', '01'),
  ('0102', '化纤', '01'),
  ('0103', '针织布', '01'),
  ('02', '辅料', ''),
  ('0201', '纽扣', '02'),
  ('0202', '拉链', '02'),
  ('0203', '衬布', '02'),
  ('0204', '缝纫线', '02'),
  ('03', '包装材料', ''),
  ('0301', '吊牌', '03'),
  ('0302', '胶袋', '03'),
  ('0303', '纸箱', '03');
INSERT INTO TTemplateClass (TemplateClassCode, TemplateClassName) VALUES
  ('01', '大货'),
  ('02', '样衣'),
  ('03', '返修');
INSERT INTO TCurrency (CurrencyCode, CurrencyName) VALUES
  ('RMB', '人民币'),
  ('USD', '美元'),
  ('JPY', '日元'),
  ('EUR', '欧元'),
  ('HKD', '港币');
INSERT INTO TSettleMode (SettleModeCode, SettleModeName) VALUES
  ('01', '现金'),
  ('02', '银行转账'),
  ('03', '承兑汇票'),
  ('04', '月结30天'),
  ('05', '信用证');
INSERT INTO TDeliveryType (DeliveryTypeCode, DeliveryTypeName) VALUES
  ('01', '汽运'),
  ('02', '快递'),
  ('03', '海运'),
  ('04', '空运'),
  ('05', '客户自提');
