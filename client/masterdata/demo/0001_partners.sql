-- Customers who send processing orders, and the mills and trim suppliers.
INSERT INTO TCustomer (CompanyCode, CompanyName, AbbrName, ContactMan, Zip, City, Address, Tel, Fax, Email, Stopped) VALUES
  ('C001', '上海美佳服饰贸易有限公司', '美佳', '李明', '200040', '上海', '静安区南京西路1266号', '021-62881234', '021-62881235', 'liming@meijia.example', 0),
  ('C002', '杭州雅琪时装有限公司', '雅琪', '赵雪', '310006', '杭州', '下城区中山北路88号', '0571-85123456', '0571-85123457', 'zhaoxue@yaqi.example', 0),
  ('C003', '深圳宏图进出口有限公司', '宏图', '陈刚', '518031', '深圳', '福田区深南中路3018号', '0755-83211188', '0755-83211189', 'chengang@hongtu.example', 0),
  ('C004', 'Tokyo Apparel Trading Co.', 'TAT', 'Sato', '103-0027', 'Tokyo', 'Nihonbashi 2-7-1', '+81-3-3271-5500', '+81-3-3271-5501', 'sato@tat.example', 0),
  ('C005', '宁波红帆童装有限公司', '红帆', '吴敏', '315010', '宁波', '海曙区中山西路25号', '0574-87301122', '0574-87301123', 'wumin@hongfan.example', 1);
INSERT INTO TSupplier (CompanyCode, CompanyName, AbbrName, ContactMan, City, Address, Tel, Stopped) VALUES
  ('S001', '绍兴柯桥华纺面料有限公司', '华纺', '钱峰', '绍兴', '柯桥区中国轻纺城东区', '0575-84112233', 0),
  ('S002', '义乌顺达辅料有限公司', '顺达', '郑丽', '义乌', '福田路国际商贸城三区', '0579-85221144', 0),
  ('S003', '苏州吴江丝绸印染厂', '吴江印染', '冯强', '苏州', '吴江区盛泽镇舜湖西路', '0512-63551166', 0);
